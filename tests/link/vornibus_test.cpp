// The link component against a scripted register on an in-process line, with
// waits scaled down so that every retry path runs in milliseconds.

#include "base/safefile.h"
#include "common/testsupport.h"
#include "link/pipeserialservice.h"
#include "link/prompter.h"
#include "link/vornibus.h"
#include "scriptedpeer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTimer>

namespace {

using A = TScriptedPeer::TAction;

// Keeps every message the link shows, prefixed with its kind ("info:", "error:" and so on), so a
// test can check exactly what the user would have seen. Question records its text and always
// answers no.
class TRecordingPrompter : public TPrompter {
public:
    void Information(const QString &text) override { Shown << "info:" + text; }
    void Error(const QString &text) override { Shown << "error:" + text; }
    void Warning(const QString &text) override { Shown << "warning:" + text; }
    bool Question(const QString &text) override
    {
        Shown << "question:" + text;
        return false;
    }
    QStringList Shown;
};

// Each test gets a fresh program directory, a scripted register and a link whose port is already
// open, with waits scaled to a hundredth. Tests that measure real timings set the scale back to
// 1.0 themselves.
class LinkComm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is kept after Link takes the service, so tests can still reach the line:
        // drain delay, rate, open error and Vanish.
        Line = new TPipeSerialService(&Peer);
        Link = std::make_unique<TVornIBusComm>(Line, Dir.Context);
        Link->SetTimeScale(0.01);  // 800 ms waits take 8 ms
        // A fixed clock makes the date and time bytes of every hello predictable;
        // SilentRegisterGets21HellosThroughTheRateTable checks them byte for byte.
        Link->SetClock([] { return QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)); });
        Link->SetPrompter(&Prompter);
        Link->SetCommName("COM2");
        Link->OpenPort();
    }

    TTempProgramDir Dir;
    TScriptedPeer Peer;
    TRecordingPrompter Prompter;
    TPipeSerialService *Line = nullptr;  // owned by Link
    std::unique_ptr<TVornIBusComm> Link;
};

// Builds the expected list of per-frame line rates, in the form that Peer.FrameRates() returns,
// from a braced list.
QList<qint32> Rates(std::initializer_list<qint32> rates) { return QList<qint32>(rates); }

}  // namespace

// The number of frames sent is the retry count plus one, unless an acknowledgement ends the run
// early. For example, with six retries and a script of six non-acknowledgements followed by an
// Ack, seven frames go out and the last one succeeds. With Refuse then Ack, only two frames go
// out. An empty script never acknowledges, so every attempt is used.
TEST_F(LinkComm, WriteBlockAttemptsFollowRetryCount)
{
    struct Case {
        int retryCount;
        QList<A> script;
        bool ok;
        int attempts;
    };
    const QList<Case> cases = {
        {0, {}, false, 1},
        {0, {A::Ack}, true, 1},
        {6, {}, false, 7},
        {6, {A::Silence, A::Refuse, A::Silence, A::Refuse, A::Silence, A::Silence, A::Ack}, true, 7},
        {6, {A::Refuse, A::Ack}, true, 2},
        {10, {}, false, 11},
    };
    for (const Case &c : cases) {
        // Clearing the peer between cases resets both its script and its recorded frames, so each
        // case counts only its own attempts.
        Peer.Clear();
        Peer.Script = c.script;
        Link->SetRetryCount(c.retryCount);
        TLinkBlock data;
        data.fill(0xA5);
        EXPECT_EQ(Link->WriteBlock(14, 7, data), c.ok) << "retries " << c.retryCount;
        ASSERT_EQ(Peer.Frames().size(), c.attempts) << "retries " << c.retryCount;
        // The data block lies at payload offsets 3 to 258, after the two arguments and a zero
        // byte. Each retry must be byte-identical to the first frame, so a resend never rebuilds
        // the frame differently.
        for (const auto &r : Peer.Frames()) {
            EXPECT_TRUE(r.ChecksumValid);
            EXPECT_EQ(r.Payload[0], 14);
            EXPECT_EQ(r.Payload[1], 7);
            EXPECT_EQ(r.Payload[2], 0);
            EXPECT_EQ(r.Payload[3], 0xA5);
            EXPECT_EQ(r.Payload[258], 0xA5);
            EXPECT_EQ(r.Bytes, Peer.Frames().first().Bytes);
        }
    }
}

// Values outside 0..10 are held at the nearer bound, not rejected.
TEST_F(LinkComm, RetryCountIsClampedToTen)
{
    Link->SetRetryCount(11);
    EXPECT_EQ(Link->RetryCount(), 10);
    Link->SetRetryCount(-1);
    EXPECT_EQ(Link->RetryCount(), 0);
}

// Even with noise bytes set on the peer and a bad checksum on the first answer, the read succeeds
// on the second frame. The returned block is the peer's answer data, not the request.
TEST_F(LinkComm, ReadBlockAsksAgainAfterBadChecksumAndTakesTheAnswerData)
{
    for (int i = 0; i < LinkDataSize; ++i)
        Peer.AnswerData[i] = quint8(255 - i);
    Peer.Noise = QByteArray::fromHex("00ff11130255");
    Peer.Script = {A::BadChecksum, A::Frame};
    TLinkBlock request{};
    request[0] = 25;
    request[2] = 0x10;
    const std::optional<TLinkBlock> answer = Link->ReadBlock(14, 16, request);
    ASSERT_TRUE(answer);
    ASSERT_EQ(Peer.Frames().size(), 2);
    EXPECT_EQ(Peer.Frames()[0].Bytes, Peer.Frames()[1].Bytes) << "the retry sends the kept request";
    // Request byte i travels at payload offset 3 + i, so request[0] is payload[3] and request[2]
    // is payload[5].
    EXPECT_EQ(Peer.Frames()[0].Payload[3], 25);
    EXPECT_EQ(Peer.Frames()[0].Payload[5], 0x10);
    EXPECT_EQ(*answer, Peer.AnswerData);
}

// An answer carrying the wrong header counts as no answer. With two retries, three frames go out
// and the result is a time-out, not a fault of its own.
TEST_F(LinkComm, ReadBlockAnsweredForAnotherAddressRunsIntoTheTimeOut)
{
    Link->SetRetryCount(2);
    Peer.Default = A::WrongHeader;
    EXPECT_FALSE(Link->ReadBlock(14, 3));
    EXPECT_EQ(Peer.Frames().size(), 3);
    EXPECT_EQ(Link->LastResult(), wrTimedOut);
    // A single acknowledgement byte is no answer to a read either.
    Peer.Clear();
    Peer.Default = A::Ack;
    EXPECT_FALSE(Link->ReadBlock(0, 0));
    // The retry count is still 2 from the first half, so three frames again.
    EXPECT_EQ(Peer.Frames().size(), 3);
}

// The configured 57600 does not reorder the search. It starts at 9600 twice and then cycles 19200,
// 38400, 57600, 115200 and 9600 until 21 hellos have gone out, every one of them byte-identical.
TEST_F(LinkComm, SilentRegisterGets21HellosThroughTheRateTable)
{
    Link->SetBaudRate(tbr57600);
    EXPECT_EQ(Link->HelloAttempts(), 21);
    EXPECT_EQ(Link->HelloTimeout(), 800);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Link->Connect(1234));
    const QList<qint32> expected = Rates({9600,  9600,   19200, 38400, 57600, 115200, 9600,
                                          19200, 38400,  57600, 115200, 9600, 19200, 38400,
                                          57600, 115200, 9600, 19200, 38400, 57600, 115200});
    EXPECT_EQ(Peer.FrameRates(), expected);
    for (const auto &r : Peer.Frames())
        EXPECT_EQ(r.Bytes, Peer.Frames().first().Bytes);
    // 21 waits of 800 ms, scaled to 8 ms each.
    EXPECT_GE(clock.elapsed(), 21 * 8);

    // Only the first frame's head is checked here. The loop above already showed that every hello
    // repeats it.
    const TLinkPayload &hello = Peer.Frames().first().Payload;
    const QByteArray head(reinterpret_cast<const char *>(hello.data()), 16);
    // 14, address 1, station 1234, 26-12-31 23:59:58, rate ordinal 3, normal mode.
    EXPECT_EQ(HexBytes(head), HexBytes(FromHex("0e 01 00 34 12 00 00 26 12 31 23 59 58 03 01 00")));
    EXPECT_TRUE(Peer.Frames().first().ChecksumValid);
}

// The hello count and time-out are kept within bounds: 0 attempts becomes 1, and a 1 ms time-out
// becomes MinHelloTimeoutMs. The rates sent are always a prefix of the search table.
TEST_F(LinkComm, HelloAttemptsAndTimeoutAreSettings)
{
    struct Case {
        int attempts, timeoutMs;
        QList<qint32> rates;
        int heldAttempts, heldTimeoutMs;  // as the link keeps them
    };
    const QList<Case> cases = {
        {3, 3000, Rates({9600, 9600, 19200}), 3, 3000},
        {1, 800, Rates({9600}), 1, 800},
        {0, 1, Rates({9600}), 1, TVornIBusComm::MinHelloTimeoutMs},  // taken as the nearest bound
    };
    for (const Case &c : cases) {
        Peer.Clear();
        Link->SetHelloAttempts(c.attempts);
        Link->SetHelloTimeout(c.timeoutMs);
        EXPECT_EQ(Link->HelloAttempts(), c.heldAttempts);
        EXPECT_EQ(Link->HelloTimeout(), c.heldTimeoutMs);
        QList<int> shown;
        // The connection is dropped after each case because the lambda captures the loop's locals
        // by reference. Left connected, a later emission would write through dangling references.
        const auto connection = QObject::connect(Link.get(), &TVornIBusComm::HelloAttempt,
                                                 [&shown, &c](int attempt, int total) {
                                                     EXPECT_EQ(total, c.heldAttempts);
                                                     shown << attempt;
                                                 });
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(Link->Connect(1234));
        QObject::disconnect(connection);
        EXPECT_EQ(Peer.FrameRates(), c.rates) << c.attempts;
        EXPECT_EQ(shown.size(), c.heldAttempts);
        // Each wait scaled by 0.01.
        EXPECT_GE(clock.elapsed(), c.heldAttempts * c.heldTimeoutMs / 100);
    }
}

// Hellos (payload 14, 1) are acknowledged only at 38400. Once a hello is taken, the link moves the
// port to the configured 115200 for the identification read, a 14/16 read whose request byte 2 is
// 0x10.
TEST_F(LinkComm, HelloAcknowledgedAt38400LeavesThePortAtBaudRate)
{
    Link->SetBaudRate(tbr115200);
    Peer.Rule = [](const TScriptedPeer::TRequest &r) {
        if (r.Payload[0] == 14 && r.Payload[1] == 1)
            return r.Rate == 38400 ? A::Ack : A::Silence;
        return A::Frame;
    };
    ASSERT_TRUE(Link->Connect(1234));
    const QList<TScriptedPeer::TRequest> frames = Peer.Frames();
    ASSERT_EQ(frames.size(), 5);  // 9600, 9600, 19200, 38400, then the identification read
    EXPECT_EQ(Line->BaudRate(), 115200);
    EXPECT_EQ(frames[4].Rate, 115200);
    const TLinkPayload &read = frames[4].Payload;
    EXPECT_EQ(read[0], 14);
    EXPECT_EQ(read[1], 16);
    EXPECT_EQ(read[2], 0);
    EXPECT_EQ(read[3], 0);
    EXPECT_EQ(read[4], 0);
    EXPECT_EQ(read[5], 0x10);
}

// In program mode (payload byte 14 is 0) one refusal ends Connect with wrRefused. Otherwise (byte
// 14 is 1) a refusal counts as an unheard hello: the second hello, at 9600, is acknowledged and
// the identification read follows.
TEST_F(LinkComm, RefusedHelloEndsConnectOnlyInProgramMode)
{
    Peer.Script = {A::Refuse};
    EXPECT_FALSE(Link->Connect(1234, true));
    ASSERT_EQ(Peer.Frames().size(), 1);
    EXPECT_EQ(Link->LastResult(), wrRefused);
    EXPECT_EQ(Peer.Frames()[0].Payload[14], 0);

    Peer.Clear();
    Peer.Script = {A::Refuse, A::Ack, A::Frame};
    EXPECT_TRUE(Link->Connect(1234, false));
    EXPECT_EQ(Peer.FrameRates(), Rates({9600, 9600, 9600}));
    EXPECT_EQ(Peer.Frames()[0].Payload[14], 1);
}

// The hello is acknowledged, but both attempts at the identification read (one retry) fail their
// checksum, so Connect fails after three frames.
TEST_F(LinkComm, FailedIdentificationReadFailsConnect)
{
    Link->SetRetryCount(1);
    Peer.Script = {A::Ack, A::BadChecksum, A::BadChecksum};
    EXPECT_FALSE(Link->Connect(1234));
    EXPECT_EQ(Peer.Frames().size(), 3);
}

// Each goodbye attempt waits for the 20 ms drain and then its own 100 ms, so three attempts take
// at least 360 ms. The goodbye code is payload byte 7.
TEST_F(LinkComm, GoodbyeIsTriedExactlyThreeTimes)
{
    Line->SetDrainDelay(20);
    Link->SetTimeScale(1.0);  // real 100 ms waits
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Link->Disconnect(1234, 1));
    EXPECT_GE(clock.elapsed(), 3 * (20 + 100));
    ASSERT_EQ(Peer.Frames().size(), 3);
    const TLinkPayload &bye = Peer.Frames()[0].Payload;
    const QByteArray head(reinterpret_cast<const char *>(bye.data()), 9);
    EXPECT_EQ(HexBytes(head), HexBytes(FromHex("0e 02 00 34 12 00 00 01 00")));

    // Stops at the first acknowledgement; carries the code it is given.
    Peer.Clear();
    Peer.Script = {A::Refuse, A::Ack};
    EXPECT_TRUE(Link->Disconnect(1234, 7));
    ASSERT_EQ(Peer.Frames().size(), 2);
    EXPECT_EQ(Peer.Frames()[1].Payload[7], 7);
}

// Both a Cancel and a port that disappears end the pending read after its single frame with
// wrAborted, without waiting out the retries.
TEST_F(LinkComm, CancelOrAFailedPortEndsAReadAtOnceWithoutAFurtherAttempt)
{
    Link->SetTimeScale(1.0);
    const std::function<void()> interruptions[] = {
        [this] { Link->Cancel(); },
        [this] { Line->Vanish(); },  // a USB adapter pulled out
    };
    for (const auto &interrupt : interruptions) {
        Peer.Clear();
        // The timer fires while ReadBlock waits, because the wait runs the event loop. Link is the
        // context object, so the callback is dropped if the link is gone.
        QTimer::singleShot(50, Link.get(), interrupt);
        // how soon it ends: bench_link_waits
        EXPECT_FALSE(Link->ReadBlock(0, 0));
        EXPECT_EQ(Peer.Frames().size(), 1);
        EXPECT_EQ(Link->LastResult(), wrAborted);
    }
    // The vanished port is named, and nothing more goes to it: no goodbye.
    EXPECT_EQ(Link->LineError(), "the port COM2 was disconnected");
    // After the port vanished, neither the goodbye nor a write sends a single byte.
    Peer.Clear();
    EXPECT_FALSE(Link->Disconnect(1234, 1));
    EXPECT_FALSE(Link->WriteBlock(1, 0, {}));
    EXPECT_TRUE(Peer.Requests.isEmpty());

    // A cancel while nothing waits does not touch the next operation.
    Link->OpenPort();
    EXPECT_EQ(Link->LineError(), "");
    Link->SetTimeScale(0.01);
    Link->Cancel();
    Peer.Script = {A::Ack};
    EXPECT_TRUE(Link->WriteBlock(1, 0, {}));
}

// The time-out counts from the drained notice, not from the send. Drained at 500 ms plus 300 ms
// gives a deadline of 800 ms, so the answer at 600 ms is in time. With no answer, the wait lasts
// at least 800 ms.
TEST_F(LinkComm, TimeOutCountsFromOutputDrained)
{
    Link->SetTimeScale(1.0);
    Link->SetRetryCount(0);
    Link->SetRetryInterval(300);
    Line->SetDrainDelay(500);
    // The answer comes 600 ms after the send: late if the 300 ms counted from
    // the send, in time when they count from the drained notice at 500 ms.
    Peer.AnswerDelayMs = 600;
    Peer.Script = {A::Ack};
    EXPECT_TRUE(Link->WriteBlock(1, 0, {}));

    Peer.Script.clear();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Link->WriteBlock(1, 0, {}));
    EXPECT_GE(clock.elapsed(), 500 + 300);
}

TEST_F(LinkComm, ALateAcknowledgementIsNotTakenForTheNextAttempt)
{
    // The first attempt times out; its acknowledgement comes just then, and
    // sits unread when the second attempt goes out. The register refuses the
    // second attempt: the refusal is what counts, not the stale ack.
    Link->SetRetryCount(1);
    Peer.Script = {A::Silence, A::Refuse};
    // The first Timer event the link sees is the first attempt's time-out. At that moment the
    // filter queues an acknowledgement byte, so it arrives stale. Returning false lets the timer
    // event proceed as usual.
    struct TLateAck : QObject {
        TScriptedPeer *Peer = nullptr;
        bool Sent = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Timer && !Sent) {
                Sent = true;
                Peer->ToHost(QByteArray(1, '\x02'));  // queued behind the time-out
            }
            return false;
        }
    } late;
    late.Peer = &Peer;
    Link->installEventFilter(&late);
    EXPECT_FALSE(Link->WriteBlock(14, 7, {}));
    EXPECT_TRUE(late.Sent);
    EXPECT_EQ(Peer.Frames().size(), 2);
    EXPECT_EQ(Link->LastResult(), wrRefused);
    Link->removeEventFilter(&late);
}

// Worked numbers: 302 bytes at 10 bits each take 314.6 ms at 9600, so the 100 ms wait ends near
// 415 ms and the answer at 330 ms is taken. At 115200 the wire time is about 26 ms, so the wait
// ends near 126 ms, before the answer.
TEST_F(LinkComm, AnswerWaitAllowsForTheWireTimeOfALineThatDrainsAtOnce)
{
    // The in-process line reports its output drained at once, as a
    // pseudo-terminal does; the register needs the frame's wire time to
    // receive it (302 bytes: 315 ms at 9600, 26 ms at 115200) before it
    // answers. A 100 ms time-out (the goodbye's) then counts from that time.
    Link->SetTimeScale(1.0);
    Link->SetRetryCount(0);
    Link->SetRetryInterval(100);
    Peer.AnswerDelayMs = 330;
    Peer.Default = A::Ack;
    struct Case {
        qint32 rate;
        TWaitResult result;
    };
    for (const Case c : {Case{9600, wrAcknowledged}, Case{115200, wrTimedOut}}) {
        Peer.Clear();
        Line->SetBaudRate(c.rate);
        EXPECT_EQ(Link->WriteBlock(1, 0, {}), c.result == wrAcknowledged) << c.rate;
        EXPECT_EQ(Link->LastResult(), c.result) << c.rate;
        // the late answer comes and goes before the next case
        ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.AnswersSent == 1; }, 2000)) << c.rate;
        QCoreApplication::sendPostedEvents();
    }
}

// The port never reports its output drained within the allowed time, so the single attempt ends as
// aborted and the line error names the port.
TEST_F(LinkComm, APortThatNeverDrainsEndsTheWaitAsAFailedPort)
{
    // 302 bytes at 9600 bit/s and the margin: 2.3 s, scaled to 23 ms.
    Line->SetDrainDelay(5000);
    // how soon it ends: bench_link_waits
    EXPECT_FALSE(Link->WriteBlock(1, 0, {}));
    EXPECT_EQ(Peer.Frames().size(), 1);
    EXPECT_EQ(Link->LastResult(), wrAborted);
    EXPECT_EQ(Link->LineError(), "the port COM2 did not send its data in time");
}

// Once a cancel is requested, it stays requested until the port is reopened, and a goodbye then
// makes one attempt instead of three.
TEST_F(LinkComm, AfterACancelAGoodbyeMakesOneAttempt)
{
    QTimer::singleShot(0, Link.get(), [this] { Link->Cancel(); });
    EXPECT_FALSE(Link->WriteBlock(1, 0, {}));
    EXPECT_TRUE(Link->CancelRequested());
    Peer.Clear();
    EXPECT_FALSE(Link->Disconnect(1234, 1));
    EXPECT_EQ(Peer.Frames().size(), 1);
    // A new session has the three attempts again.
    Link->OpenPort();
    Peer.Clear();
    EXPECT_FALSE(Link->Disconnect(1234, 1));
    EXPECT_EQ(Peer.Frames().size(), 3);
}

// The word is sent low byte first at payload offsets 3 and 4: 0x1234 goes out as 34 12 and 0xBEEF
// as ef be. The begin frame is zero from offset 5 through 258.
TEST_F(LinkComm, ProgramFramesCarryTheWord)
{
    Peer.Default = A::Ack;
    ASSERT_TRUE(Link->BeginProgram(0x1234));
    ASSERT_TRUE(Link->EndProgram(0xBEEF));
    ASSERT_EQ(Peer.Frames().size(), 2);
    const TLinkPayload &begin = Peer.Frames()[0].Payload;
    const TLinkPayload &end = Peer.Frames()[1].Payload;
    EXPECT_EQ(HexBytes(QByteArray(reinterpret_cast<const char *>(begin.data()), 6)),
              HexBytes(FromHex("0f 00 00 34 12 00")));
    EXPECT_EQ(HexBytes(QByteArray(reinterpret_cast<const char *>(end.data()), 6)),
              HexBytes(FromHex("0f 01 00 ef be 00")));
    EXPECT_TRUE(std::all_of(begin.begin() + 5, begin.begin() + 259, [](quint8 b) { return b == 0; }));
}

// A wake-up is a raw burst of 64 bytes sent at 4800, recorded in Requests rather than as a frame.
// Afterwards the port is back at the configured rate.
TEST_F(LinkComm, WakeUpBurstsGoAt4800AndThePortReturnsToBaudRate)
{
    Link->SetBaudRate(tbr19200);
    ASSERT_TRUE(Link->WakeUp());
    ASSERT_EQ(Peer.Requests.size(), 1);
    EXPECT_EQ(Peer.Requests[0].Bytes, QByteArray(64, '\x66'));
    EXPECT_EQ(Peer.Requests[0].Rate, 4800);
    EXPECT_EQ(Line->BaudRate(), 19200);

    Peer.Clear();
    QElapsedTimer clock;
    clock.start();
    // A double wake-up sends two bursts with a one-second pause between them; at scale 0.01 the
    // pause is 10 ms.
    ASSERT_TRUE(Link->DoubleWakeUp());
    EXPECT_GE(clock.elapsed(), 10);  // one second, scaled
    ASSERT_EQ(Peer.Requests.size(), 2);
    EXPECT_EQ(Peer.Requests[1].Bytes, QByteArray(64, '\x66'));
    EXPECT_EQ(Peer.Requests[1].Rate, 4800);
    EXPECT_EQ(Line->BaudRate(), 19200);
}

// The cancel at 100 ms lands in the one-second pause, so only the first burst goes out and the
// result is wrAborted.
TEST_F(LinkComm, CancelDuringDoubleWakeUpPauseFails)
{
    Link->SetTimeScale(1.0);
    QTimer::singleShot(100, Link.get(), [this] { Link->Cancel(); });
    EXPECT_FALSE(Link->DoubleWakeUp());
    EXPECT_EQ(Peer.Requests.size(), 1);
    EXPECT_EQ(Link->LastResult(), wrAborted);
}

// With the port closed, every operation fails without sending anything.
TEST_F(LinkComm, OperationsNeedAnOpenPort)
{
    Link->ClosePort();
    EXPECT_FALSE(Link->isActive());
    EXPECT_FALSE(Link->WriteBlock(1, 0, {}));
    EXPECT_FALSE(Link->ReadBlock(0, 0));
    EXPECT_FALSE(Link->Connect(1234));
    EXPECT_FALSE(Link->Disconnect(1234, 0));
    EXPECT_FALSE(Link->WakeUp());
    EXPECT_TRUE(Peer.Requests.isEmpty());
}

// OpenPort both shows the error box and throws. The exception says it was shown and carries the
// reason, so callers need not show it again.
TEST_F(LinkComm, OpenFailureShowsTheBoxAndThrows)
{
    Link->ClosePort();
    Line->SetOpenError("Permission denied");
    Link->SetCommName("COM3");
    try {
        Link->OpenPort();
        FAIL() << "OpenPort must throw";
    } catch (const EPortOpenError &e) {
        EXPECT_TRUE(e.Shown());
        EXPECT_EQ(e.Reason(), "Permission denied");
    }
    EXPECT_FALSE(Link->isActive());
    // the system's own text, and beneath it the device and the reason
    ASSERT_EQ(Prompter.Shown.size(), 1);
    EXPECT_TRUE(Prompter.Shown[0].startsWith("error:Error opening COM3!\nplease select other ports.\n\n"))
        << Prompter.Shown[0].toStdString();
    EXPECT_THAT(Prompter.Shown[0], ContainsText("Permission denied."));
#ifdef Q_OS_LINUX
    // The command that lets the user at the ports is told the first time in
    // a run; another refusal gets the short hint, as does another reason.
    EXPECT_THAT(Prompter.Shown[0], ContainsText("sudo adduser $USER dialout"));
    EXPECT_THAT(Prompter.Shown[0], ContainsText("log out and log in again"));
    Line->SetOpenError("No such file or directory");
    // The long hint is not repeated: a different reason and a second refusal both leave out the
    // adduser command, and the refusal gets the short dialout hint.
    EXPECT_THROW(Link->OpenPort(), EPortOpenError);
    Line->SetOpenError("Permission denied");
    EXPECT_THROW(Link->OpenPort(), EPortOpenError);
    ASSERT_EQ(Prompter.Shown.size(), 3);
    for (int i : {1, 2})
        EXPECT_THAT(Prompter.Shown[i], ::testing::Not(ContainsText("sudo adduser"))) << i;
    EXPECT_THAT(Prompter.Shown[2], ContainsText("Permission denied. On Linux, add your user to the dialout group."));
#endif
}

// --- debug log ----------------------------------------------------------------

namespace {

// The lines a logged byte run gives: 16 "xx " a line, then the remainder.
QStringList Lines(const QString &title, const QByteArray &bytes)
{
    // Builds the expected log lines: the title, then 16 bytes per line as "xx " (48 characters),
    // then the remainder, then an empty string. For example, 20 bytes give the title, one full
    // line, a 12-character line and the empty string.
    QStringList lines{title};
    QString line;
    for (int i = 0; i < bytes.size(); ++i) {
        line += QString::fromLatin1(bytes.mid(i, 1).toHex()) + ' ';
        if (line.size() == 48) {
            lines << line;
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines << line;
    lines << QString();
    return lines;
}

// Ends every line with '\n', so the trailing empty string becomes a blank line, as in the file.
QString FileText(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + '\n';
    return text;
}

}  // namespace

// The refusal is logged as the single byte 55 and the acknowledgement as 02. Between the two
// exchanges come a blank line and "Retry:1", followed by the identical send block again.
TEST_F(LinkComm, DebugLogHoldsEverySendAnswerAndRetry)
{
    Link->LogEnabled = true;
    TLinkBlock data{};
    data[0] = 0x90;
    data[1] = 0x01;
    data[2] = 0x10;
    Peer.Script = {A::Refuse, A::Ack};
    ASSERT_TRUE(Link->WriteBlock(14, 16, data));
    Link->ClosePort();

    // The worked example frame: 03 8e 90 80 90 81 90 80 88, 0x80s, bf 80 81 04, and ff.
    QStringList expected = {">>>>>>Send data<<<<<<<<", "03 8e 90 80 90 81 90 80 88 80 80 80 80 80 80 80 "};
    for (int i = 0; i < 17; ++i)
        expected << "80 80 80 80 80 80 80 80 80 80 80 80 80 80 80 80 ";
    expected << "80 80 80 80 80 80 80 80 80 bf 80 81 04 ff " << "";
    // The send block is kept so that the retry can be expected as an exact repeat of the first
    // send.
    const QStringList send = expected;
    expected << ">>>>>>Receive data<<<<<<<<" << "55 " << "";
    expected << "" << "Retry:1";
    expected << send;
    expected << ">>>>>>Receive data<<<<<<<<" << "02 " << "";
#ifdef Q_OS_WIN
    // On Windows the file is written with CRLF line ends.
    const QByteArray text = FileText(expected).replace("\n", "\r\n").toLatin1();
#else
    const QByteArray text = FileText(expected).toLatin1();
#endif
    EXPECT_EQ(Dir.Read("DEBUG.LOG"), text);
}

TEST_F(LinkComm, DebugLogShowsAReceivedFrameIn16ByteLines)
{
    Peer.AnswerData.fill(0x01);
    Peer.Script = {A::Frame};
    Link->OpenPort();  // clears the log
    Link->LogEnabled = true;
    ASSERT_TRUE(Link->ReadBlock(0, 0));
    const QStringList log = Link->Log();
    const int at = log.indexOf(">>>>>>Receive data<<<<<<<<");
    ASSERT_GE(at, 0);
    // The expected text is built from the very frame the peer sends, encoded through the same
    // functions.
    const TLinkFrame frame = EncodeFrame(MakePayload(0, 0, Peer.AnswerData.data(), LinkDataSize));
    const QStringList expected =
        Lines(">>>>>>Receive data<<<<<<<<", QByteArray(reinterpret_cast<const char *>(frame.data()), LinkFrameSize));
    EXPECT_EQ(log.mid(at), expected);
    // Title, 19 hex lines and the closing empty string: 18 × 16 + 13 = 301 bytes.
    EXPECT_EQ(log.mid(at).size(), 1 + 19 + 1);  // 18 full lines and 13 bytes
}

// With logging off, ClosePort still replaces the old DEBUG.LOG, leaving an empty file rather than
// the previous contents.
TEST_F(LinkComm, ClosePortWithLoggingOffReplacesDebugLogWithAnEmptyFile)
{
    Dir.Write("DEBUG.LOG", "old contents\n");
    Peer.Default = A::Ack;
    ASSERT_TRUE(Link->WriteBlock(1, 0, {}));
    Link->ClosePort();
    EXPECT_TRUE(QFile::exists(Dir.File("DEBUG.LOG")));
    EXPECT_EQ(Dir.Read("DEBUG.LOG"), QByteArray());
}

TEST_F(LinkComm, ADebugLogThatCannotBeWrittenIsReportedNotThrown)
{
    Dir.Write("DEBUG.LOG", "old contents\n");
    Link->LogEnabled = true;
    Peer.Default = A::Ack;
    ASSERT_TRUE(Link->WriteBlock(1, 0, {}));
    {
        // While this scope lives, every write step fails, as on a full disk; the scope ends at the
        // closing brace.
        TWriteFaultScope full([](TWriteStep step, const QString &) { return step == wsWrite; });
        // ClosePort reports a log that cannot be written through LogError and LogWarning instead
        // of throwing. The port still closes, and the old file stays untouched.
        EXPECT_NO_THROW(Link->ClosePort());
    }
    EXPECT_FALSE(Link->isActive());
    EXPECT_THAT(Link->LogError(), ContainsText(Dir.File("DEBUG.LOG")));
    EXPECT_THAT(Link->LogWarning(), ContainsText("No space left on device"));
    EXPECT_EQ(Dir.Read("DEBUG.LOG"), "old contents\n");

    // Written the next time: the error is gone.
    Link->OpenPort();
    Link->ClosePort();
    // A later close that writes the log successfully clears both messages.
    EXPECT_EQ(Link->LogError(), "");
    EXPECT_EQ(Link->LogWarning(), "");
}

// Packed BCD, two digits per byte, lowest pair first: 1234 gives 34 12 00 00, and 87654321 fills
// all four bytes as 21 43 65 87.
TEST(LinkStation, StationNumberIsPackedBcdLeastSignificantPairFirst)
{
    const auto bytes = TVornIBusComm::StationBytes(1234);
    EXPECT_EQ(HexBytes(QByteArray(reinterpret_cast<const char *>(bytes.data()), 4)), "34 12 00 00");
    const auto big = TVornIBusComm::StationBytes(87654321);
    EXPECT_EQ(HexBytes(QByteArray(reinterpret_cast<const char *>(big.data()), 4)), "21 43 65 87");
}
