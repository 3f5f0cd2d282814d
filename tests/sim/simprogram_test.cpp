// The qv27k-sim program: its pseudo-terminal, rate read back from the
// terminal settings, state file, journal and signals, driven over a real
// pseudo-terminal in real time.

#include <QtGlobal>

// Pseudo-terminals exist only on Unix-like systems.
#ifdef Q_OS_UNIX
#include "common/testsupport.h"
#include "link/frame.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Test cases skip when no file exists at this path, so the suite still passes where the simulator
// was not built.
const QString kSim = QStringLiteral(QV27K_BIN_DIR "/qv27k-sim");

// The host's end of the pseudo-terminal, set up as the manager sets its port.
class TPtyHost {
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal; a failed
    // open leaves FFd at -1, which IsOpen reports and the destructor skips.
    explicit TPtyHost(const QString &device) { FFd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY); }
    ~TPtyHost()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    bool IsOpen() const { return FFd >= 0; }

    // Raw mode stops the line discipline from altering the binary frames, and both directions get
    // the same speed, since the simulator reads its rate back from these settings.
    void SetRate(speed_t speed)
    {
        termios t{};
        tcgetattr(FFd, &t);
        cfmakeraw(&t);
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        tcsetattr(FFd, TCSANOW, &t);
    }

    // Sends a frame with its 0xFF and collects up to `expect` bytes.
    QByteArray Exchange(quint8 cmd, quint16 addr, const QByteArray &data, int expect, int waitMs = 1000)
    {
        const TLinkPayload p = MakePayload(cmd, addr, reinterpret_cast<const quint8 *>(data.constData()), std::size_t(data.size()));
        const TLinkFrame f = EncodeFrame(p);
        QByteArray out(reinterpret_cast<const char *>(f.data()), LinkFrameSize);
        out.append(char(LinkTrailerByte));
        // A short write returns an empty array, the same result as a register that does not
        // answer.
        if (::write(FFd, out.constData(), size_t(out.size())) != out.size())
            return {};
        QByteArray in;
        QElapsedTimer clock;
        clock.start();
        // Polls in 20 ms slices until `expect` bytes arrive or waitMs runs out, so the result may
        // be shorter on timeout; callers check the size.
        while (in.size() < expect && clock.elapsed() < waitMs) {
            pollfd pfd{FFd, POLLIN, 0};
            if (::poll(&pfd, 1, 20) > 0) {
                char buffer[1024];
                const ssize_t n = ::read(FFd, buffer, sizeof buffer);
                if (n > 0)
                    in.append(buffer, qsizetype(n));
            }
        }
        return in;
    }

private:
    int FFd = -1;
};

// Starts qv27k-sim --pty with the options and reads its device path.
QString StartSim(QProcess &sim, const QStringList &options)
{
    // The simulator prints its device path as its first stdout line; an empty string means it did
    // not start or print within 5 s each.
    sim.start(kSim, QStringList{QStringLiteral("--pty")} + options);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000))
        return {};
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

// The byte after the fixed head is the rate ordinal, and the last byte 1 asks for a normal session
// rather than program mode.
QByteArray HelloData(int ordinal) { return FromHex("34 12 00 00 26 12 12 16 20 00") + QByteArray(1, char(ordinal)) + QByteArray(1, 1); }

TEST(TSimProgramTest, ServesOnAPseudoTerminalAndSavesItsState)
{
    if (!QFile::exists(kSim))
        GTEST_SKIP() << "qv27k-sim is not built";
    TTempProgramDir dir;
    dir.Write("state.json", R"({"status": {"decimals": 2, "reportNo": 123},
        "plu": [{"no": 2, "name": "COFFEE", "department": 1, "price": 9.9}]})");
    QProcess sim;
    // --changes-pending shows later as status byte 38 and as changesReportPending in the saved
    // state.
    const QString device = StartSim(sim, {"--state", dir.File("state.json"), "--journal", dir.File("line.log"), "--changes-pending"});
    ASSERT_TRUE(device.startsWith("/dev/")) << qPrintable(device);
    TPtyHost host(device);
    ASSERT_TRUE(host.IsOpen());

    // hello at 19200 is not heard by a register listening at 9600
    host.SetRate(B19200);
    // The 300 ms wait only bounds the empty answer; the journal check at the end confirms the
    // bytes were ignored.
    EXPECT_EQ(host.Exchange(14, 1, HelloData(2), 1, 300), QByteArray());
    host.SetRate(B9600);
    // The single byte 02 is the acknowledgement, expected here and after each write below.
    EXPECT_EQ(host.Exchange(14, 1, HelloData(2), 1), FromHex("02"));
    // Ordinal 2 in the hello moves the session to 38400, so the host must follow before the next
    // frame.
    host.SetRate(B38400);
    // identification read of RAM page 0, then PLU 2
    EXPECT_EQ(host.Exchange(14, 16, FromHex("00 00 10"), LinkFrameSize).size(), LinkFrameSize);
    const QByteArray plu = host.Exchange(14, 3, FromHex("01 01 00"), LinkFrameSize);
    ASSERT_EQ(plu.size(), LinkFrameSize);
    TLinkFrame f{};
    // The data block starts at payload byte 3, the same offset the status check below uses.
    std::copy_n(plu.constData(), LinkFrameSize, reinterpret_cast<char *>(f.data()));
    TLinkPayload p{};
    ASSERT_TRUE(DecodeFrame(f, p));
    // Twelve-character name, department 1, then the price 9.90 as packed BCD 00 00 09 90.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(p.data() + 3), 17), QByteArray("COFFEE      \x01\x00\x00\x09\x90", 17));
    // the switch from the command line shows in the status block (byte 38)
    const QByteArray status = host.Exchange(0, 0, {}, LinkFrameSize);
    ASSERT_EQ(status.size(), LinkFrameSize);
    std::copy_n(status.constData(), LinkFrameSize, reinterpret_cast<char *>(f.data()));
    ASSERT_TRUE(DecodeFrame(f, p));
    EXPECT_EQ(p[3 + 38], 1);
    // a department write goes into the state
    QByteArray dept(256, '\0');
    dept[0] = 1;
    // Count 1, department index 0 (department 1), the padded name and its tax and price bytes.
    dept.replace(1, 20, QByteArray(1, 0) + QByteArray("BAKERY      ") + FromHex("00 0a 00 00 00 00 00"));
    // The change counter at bytes 141-142, BCD low byte first.
    dept.replace(141, 2, FromHex("01 00"));
    EXPECT_EQ(host.Exchange(14, 7, dept, 1), FromHex("02"));
    // Goodbye from station 1234 (34 12, as in the hello) closes the session.
    EXPECT_EQ(host.Exchange(14, 2, FromHex("34 12 00 00 00"), 1), FromHex("02"));

    // SIGUSR1 saves while it runs
    ::kill(pid_t(sim.processId()), SIGUSR1);
    // qWaitFor polls up to 5 s because the save happens asynchronously in the other process.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dir.Read("state.json").contains("BAKERY"); }, 5000));
    EXPECT_THAT(dir.Read("state.json"), ContainsText("BAKERY"));
    EXPECT_EQ(sim.state(), QProcess::Running);

    // SIGTERM ends it and the state is saved
    ::kill(pid_t(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
    // After SIGTERM the file holds the written department, keeps reportNo 123 from the loaded file
    // and records the command-line switch.
    const QJsonObject state = QJsonDocument::fromJson(dir.Read("state.json")).object();
    EXPECT_EQ(state.value("departments").toArray().first().toObject().value("name").toString(), "BAKERY");
    EXPECT_EQ(state.value("status").toObject().value("reportNo").toInt(), 123);
    EXPECT_TRUE(state.value("status").toObject().value("changesReportPending").toBool());
    const QString journal = QString::fromUtf8(dir.Read("line.log"));
    EXPECT_THAT(journal, ContainsText("host>ECR   19200 bit/s  302 bytes ignored: the register listens at 9600 bit/s"));
    EXPECT_THAT(journal, ContainsText("ECR>host   38400 bit/s  frame cmd 14 addr 3  PLU 2 read"));
    EXPECT_THAT(journal, ContainsText("simulator stopped by SIGTERM"));
}

TEST(TSimProgramTest, HelpAndWrongOptions)
{
    if (!QFile::exists(kSim))
        GTEST_SKIP() << "qv27k-sim is not built";
    // Each case gives the arguments, the expected exit status (0 for help, 2 for option errors)
    // and a text expected in stdout plus stderr.
    struct Case {
        QStringList args;
        int exitCode;
        const char *says;
    } cases[] = {
        {{"--help"}, 0, "qv27k-manager --com 2=/dev/pts/"},
        {{"--pty", "--rate", "4800"}, 2, "--rate"},
        {{"--pty", "--drop", "x"}, 2, "--drop"},
        {{"--pty", "--count", "2", "--ignore-hellos", "2", "--ignore-hellos-register", "3"}, 2,
         "--ignore-hellos-register needs 1 to 2"},
        {{"--pty", "--count", "2", "--ignore-hellos-register", "1"}, 2, "goes with --ignore-hellos N"},
        {{"--bogus"}, 2, "bogus"},
        {{}, 2, "--pty"},
    };
    for (const Case &c : cases) {
        QProcess sim;
        sim.start(kSim, c.args);
        // Every case must end on its own within 5 s; a simulator that waits for input fails here.
        ASSERT_TRUE(sim.waitForFinished(5000)) << qPrintable(c.args.join(' '));
        EXPECT_EQ(sim.exitCode(), c.exitCode) << qPrintable(c.args.join(' '));
        const QString output = QString::fromLocal8Bit(sim.readAllStandardOutput() + sim.readAllStandardError());
        EXPECT_THAT(output, ContainsText(QLatin1String(c.says)));
    }
    // a state file that cannot be read ends it with status 1
    TTempProgramDir dir;
    dir.Write("bad.json", "{ not json");
    QProcess sim;
    // An unreadable state file exits with status 1, unlike the option errors above, which exit
    // with 2.
    sim.start(kSim, {"--pty", "--state", dir.File("bad.json")});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_THAT(sim.readAllStandardError(), ContainsText("not valid JSON"));
}

} // namespace

#endif  // Q_OS_UNIX
