// Program download: the image file checks, the image word and checksum, the
// blocks as they are sent.

#include "base/errors.h"
#include "base/settings.h"
#include "common/testsupport.h"
#include "exchangesupport.h"
#include "transfer/exchange.h"
#include "transfer/programdownload.h"
#include "transfer/programimage.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An image of size bytes: byte i = i mod 251, then the trailer.
QByteArray Image(int size, const char *marker = "MZ", quint16 word = 0x1234)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    // The trailer is the last six bytes: the two marker bytes at size-6 and size-5, the image word
    // little-endian at size-4 and size-3, and the last two bytes left as filler; for size 512 that
    // means marker at 506 and 507, word at 508 and 509. Images shorter than six bytes get no
    // trailer.
    if (size >= 6) {
        bytes[size - 6] = marker[0];
        bytes[size - 5] = marker[1];
        bytes[size - 4] = char(word & 0xFF);
        bytes[size - 3] = char(word >> 8);
    }
    return bytes;
}

// Sum of the bytes modulo 65536, computed apart from the class under test.
quint16 Sum(const QByteArray &bytes)
{
    // Summing into unsigned long and reducing once at the end gives the same result as a 16-bit
    // sum that wraps on every addition.
    unsigned long sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return static_cast<quint16>(sum % 65536);
}

} // namespace

TEST(TProgramImageTest, ValidityOfSizeAndMarker)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool valid;
    };
    // An image is valid only when its size is a nonzero multiple of 256 and its marker is exactly
    // "MZ" or "PL" in upper case; 511 bytes fails on size alone even though the marker is in
    // place.
    const Case cases[] = {
        {"MZ", Image(512, "MZ"), true},
        {"PL", Image(256, "PL"), true},
        {"ZM", Image(512, "ZM"), false},
        {"lower case mz", Image(512, "mz"), false},
        {"empty", QByteArray(), false},
        {"not a multiple of 256", Image(300, "MZ"), false},
        {"one byte short", Image(511, "MZ"), false},
    };
    TTempProgramDir dir;
    for (const Case &c : cases) {
        // The same file is rewritten for every case, and a fresh TProgramImage is made each time
        // so no open state carries over between cases.
        dir.Write(QStringLiteral("image.hex"), c.bytes);
        TProgramImage image;
        EXPECT_EQ(image.Open(dir.File(QStringLiteral("image.hex"))), c.valid) << c.name;
        // A false return from Open must also leave the image closed.
        EXPECT_EQ(image.IsOpen(), c.valid) << c.name << ": an invalid file is closed again";
    }
}

TEST(TProgramImageTest, MissingFileIsAFileError)
{
    TTempProgramDir dir;
    TProgramImage image;
    // A missing file throws EFileError, while a file with bad content only makes Open return
    // false.
    EXPECT_THROW(image.Open(dir.File(QStringLiteral("none.hex"))), EFileError);
}

TEST(TProgramImageTest, WordChecksumAndTheLastBlock)
{
    TTempProgramDir dir;
    // 8192 bytes make 8192 / 256 = 32 blocks, numbered 0 to 31.
    const QByteArray bytes = Image(8192, "PL", 0xBEEF);
    dir.Write(QStringLiteral("image.hex"), bytes);
    TProgramImage image;
    ASSERT_TRUE(image.Open(dir.File(QStringLiteral("image.hex"))));
    EXPECT_EQ(image.BlockCount(), 32);
    EXPECT_EQ(image.ImageWord(), 0xBEEF);
    // The checksum covers every byte of the file as read, trailer included.
    EXPECT_EQ(image.Checksum(), Sum(bytes));

    // an inner block is sent as it stands
    const auto inner = image.ImageBlock(16);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(inner.data()), 256), bytes.mid(16 * 256, 256));
    // the last one carries the checksum instead of the file's last two bytes
    const auto last = image.ImageBlock(31);
    // Block 31 is compared with bytes 254 and 255 replaced by the checksum, low byte first.
    QByteArray expected = bytes.mid(31 * 256, 256);
    expected[254] = char(Sum(bytes) & 0xFF);
    expected[255] = char(Sum(bytes) >> 8);
    EXPECT_EQ(HexBytes(QByteArray(reinterpret_cast<const char *>(last.data()), 256)), HexBytes(expected));
    // Indices outside 0 to BlockCount() - 1 throw EFileError on either side.
    EXPECT_THROW(image.ImageBlock(32), EFileError);
    EXPECT_THROW(image.ImageBlock(-1), EFileError);
}

TEST(TProgramImageTest, ChecksumWrapsAt65536)
{
    // 512 bytes of 0xFF (trailer aside): the sum passes 65536
    QByteArray bytes(512, char(0xFF));
    // Bytes 506 to 509 become 'M', 'Z', 1 and 2, while bytes 510 and 511 stay 0xFF.
    bytes.replace(506, 4, QByteArray("MZ\x01\x02", 4));
    TTempProgramDir dir;
    dir.Write(QStringLiteral("ff.hex"), bytes);
    TProgramImage image;
    ASSERT_TRUE(image.Open(dir.File(QStringLiteral("ff.hex"))));
    // 508 bytes of 0xFF, 'M' 'Z' 1 2: 508 * 255 + 77 + 90 + 1 + 2 = 129710
    EXPECT_EQ(image.Checksum(), 129710 - 65536);
    // The word is read little-endian from bytes 508 (0x01) and 509 (0x02), giving 0x0201.
    EXPECT_EQ(image.ImageWord(), 0x0201);
}

// --- the download against the simulated register ----------------------------

namespace {

class ProgramDownload : public ::testing::Test {
protected:
    // timeScale scales the simulated link's timing: 0.01 keeps these tests fast, and the real-time
    // fixture passes 1.0. This initializer replaces the default member initializer of Sim, and Dir
    // is declared before Sim, so Dir.Context already exists when Sim is built.
    explicit ProgramDownload(double timeScale = 0.01) : Sim(Dir.Context, timeScale) {}

    void SetUp() override
    {
        // Port number and baud rate index are set in the shared context before any Send runs.
        Dir.Context.PortNumber = 2;
        Dir.Context.BaudRateIndex = 0;
        // The simulated line writes its journal into this in-memory buffer; the real-time test
        // parses it afterwards.
        Journal.open(QIODevice::WriteOnly);
        Sim.Line.SetJournal(&Journal);
    }

    // Send returns erFailed before touching the link when the image does not open, which is why
    // invalid files send nothing. Otherwise it runs one download and stores the number of blocks
    // sent in Sent.
    TExchangeResult Send(const QByteArray &bytes)
    {
        Dir.Write(QStringLiteral("image.hex"), bytes);
        TProgramImage image;
        if (!image.Open(Dir.File(QStringLiteral("image.hex"))))
            return erFailed;
        // The first block comes from the link context's settings: 16 by default in these tests, 30
        // once SYSTEM.CFG sets Update=30.
        TProgramDownload download(image, ReadFirstProgramBlock(Sim.Link->Context()));
        TExchange x(*Sim.Link, Sink, ProgramPlan);
        download.Prepare(x);
        const TExchangeResult result = x.Run();
        Sent = download.BlocksSent();
        return result;
    }

    // Addresses of the program frames (command 15) the host sent, in order.
    QList<int> ProgramAddresses() const
    {
        // Payload byte 0 is the command; bytes 1 and 2 form the address, low byte first.
        QList<int> addresses;
        for (const TLinkPayload &p : Sim.Filter.Sent)
            if (p[0] == 15)
                addresses << (p[1] | p[2] << 8);
        return addresses;
    }

    // After a program download, whether it succeeds or fails, the host sends no goodbye frame, and
    // the link, the port and the sink all end closed.
    void ExpectNoGoodbyeAndPortClosed()
    {
        EXPECT_TRUE(Sim.Filter.Goodbyes().isEmpty());
        EXPECT_FALSE(Sim.Link->isActive());
        EXPECT_FALSE(Sim.Port->IsOpen());
        EXPECT_EQ(Sink.State(), TProgressSink::psClosed);
    }

    TTempProgramDir Dir;
    TSimLink Sim{Dir.Context};
    TRecordingSink Sink;
    QBuffer Journal;
    // Stays -1 until a Send gets past opening the image.
    int Sent = -1;
};

QList<int> Range(int from, int to)
{
    QList<int> list;
    for (int i = from; i <= to; ++i)
        list << i;
    return list;
}

QByteArray DataOf(const TLinkPayload &p, int size = 256)
{
    // Block data starts after the command byte and the two address bytes.
    return QByteArray(reinterpret_cast<const char *>(p.data() + 3), size);
}

} // namespace

TEST_F(ProgramDownload, SmallImageGoesFromProgramStartToProgramEnd)
{
    // 4096 bytes make 16 blocks (0 to 15). With the first program block at 16 there is nothing to
    // send, so only the start frame (address 0) and the end frame (address 1) go out, and
    // BlocksSent is 0.
    const QByteArray bytes = Image(4096, "MZ", 0x4D21);
    ASSERT_EQ(Send(bytes), erDone);
    EXPECT_EQ(Sent, 0);
    EXPECT_EQ(ProgramAddresses(), QList<int>({0, 1}));
    const auto frames = Sim.Filter.Frames(15, 0);
    ASSERT_EQ(frames.size(), 1);
    // The start frame carries the image word 0x4D21 little-endian, followed by two zero bytes.
    EXPECT_EQ(HexBytes(DataOf(frames[0], 4)), "21 4d 00 00");
    // The end frame carries the checksum, low byte first.
    EXPECT_EQ(HexBytes(DataOf(Sim.Filter.Frames(15, 1).value(0), 2)),
              HexBytes(QByteArray(1, char(Sum(bytes) & 0xFF)) + QByteArray(1, char(Sum(bytes) >> 8))));
    // the hello asked for program mode (payload offset 14 = 0)
    ASSERT_EQ(Sim.Filter.Hellos().size(), 1);
    EXPECT_EQ(Sim.Filter.Hellos()[0][14], 0);
    EXPECT_EQ(Sink.Lines, QStringList({"Wait 1 second...", "Connect...", "Download Program...", "Disconnect..."}));
    EXPECT_EQ(Sink.Margin(), 0);
    EXPECT_EQ(Sim.Reg.ProgramBlocks, 0);
    EXPECT_EQ(Sim.Reg.ProgramWord, 0x4D21);
    ExpectNoGoodbyeAndPortClosed();
}

TEST_F(ProgramDownload, BlocksFromTheFirstProgramBlockWithTheChecksumInTheLast)
{
    // 8192 bytes make 32 blocks, so blocks 16 to 31 (16 frames) are sent between the start frame
    // and the end frame.
    const QByteArray bytes = Image(8192, "PL", 0x0102);
    ASSERT_EQ(Send(bytes), erDone);
    EXPECT_EQ(Sent, 16);
    EXPECT_EQ(ProgramAddresses(), QList<int>({0}) + Range(16, 31) + QList<int>({1}));
    EXPECT_EQ(Sink.Margin(), 16);
    EXPECT_EQ(Sink.Progress(), 16);
    const quint16 sum = Sum(bytes);
    for (int b = 16; b <= 31; ++b) {
        QByteArray expected = bytes.mid(b * 256, 256);
        if (b == 31) {
            expected[254] = char(sum & 0xFF);
            expected[255] = char(sum >> 8);
        }
        EXPECT_EQ(DataOf(Sim.Filter.Frames(15, b).value(0)), expected) << "block " << b;
        // The simulated register stores each received block as a ROM page identical to the frame's
        // data, checksum bytes included.
        EXPECT_EQ(Sim.Reg.RomPage(b), expected) << "ROM page " << b;
    }
    EXPECT_EQ(Sim.Reg.ProgramBlocks, 16);
    EXPECT_EQ(Sim.Reg.ProgramChecksum, sum);
    ExpectNoGoodbyeAndPortClosed();

    // another first block from the settings
    Sim.Filter.Sent.clear();
    // Update=30 under [Address] moves the first block to 30, so only blocks 30 and 31 are sent;
    // the frame record is cleared first so only the second run is compared.
    Dir.Write(QStringLiteral("SYSTEM.CFG"), "[Address]\r\nUpdate=30\r\n");
    ASSERT_EQ(Send(bytes), erDone);
    EXPECT_EQ(ProgramAddresses(), QList<int>({0, 30, 31, 1}));
}

TEST_F(ProgramDownload, InvalidFilesSendNothing)
{
    // A bad marker and an empty file both make Open fail, so neither a frame nor a status line is
    // produced.
    for (const QByteArray &bytes : {Image(8192, "ZM"), QByteArray()}) {
        EXPECT_EQ(Send(bytes), erFailed);
        EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
        EXPECT_TRUE(Sink.Lines.isEmpty());
    }
}

TEST_F(ProgramDownload, FailuresShowTheStepAndSendNoGoodbye)
{
    struct Case {
        const char *name;
        std::function<void(TSimLink &)> fault;
        const char *error;
        QList<int> program;  // addresses of the program frames sent
    };
    // A refused frame is repeated, seven tries in all: seven refused writes give seven start
    // frames, and a dropped block 18 or end frame appears seven times.
    const QList<int> sevenStarts{0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"hello refused", [](TSimLink &s) { s.Line.Faults.RefuseHellos = 1; }, "Connect...Error!", {}},
        {"program start refused", [](TSimLink &s) { s.Line.Faults.RefuseWrites = 7; }, "Connect...Error!", sevenStarts},
        {"block 18 lost",
         [](TSimLink &s) { s.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 15 && p[1] == 18; }; },
         "Download Program...Error!", QList<int>({0, 16, 17}) + QList<int>(7, 18)},
        {"program end lost",
         [](TSimLink &s) { s.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 15 && p[1] == 1; }; },
         "Disconnect...Error!", QList<int>({0}) + Range(16, 31) + QList<int>(7, 1)},
    };
    for (const Case &c : cases) {
        // Each case gets its own simulated link so faults do not carry over, and it fixes the
        // first block at 16 instead of reading the settings.
        TSimLink sim{Dir.Context};
        c.fault(sim);
        TRecordingSink sink;
        Dir.Write(QStringLiteral("image.hex"), Image(8192));
        TProgramImage image;
        ASSERT_TRUE(image.Open(Dir.File(QStringLiteral("image.hex"))));
        TProgramDownload download(image, 16);
        TExchange x(*sim.Link, sink, ProgramPlan);
        download.Prepare(x);
        EXPECT_EQ(x.Run(), erFailed) << c.name;
        EXPECT_EQ(sink.FailedSteps(), QStringList(QString::fromLatin1(c.error))) << c.name;
        // The wake-up wait has already happened before every failing step, so each case records
        // exactly one wait.
        EXPECT_EQ(sink.Waits, 1) << c.name;
        QList<int> program;
        for (const TLinkPayload &p : sim.Filter.Sent)
            if (p[0] == 15)
                program << (p[1] | p[2] << 8);
        EXPECT_EQ(program, c.program) << c.name;
        EXPECT_TRUE(sim.Filter.Goodbyes().isEmpty()) << c.name;
        EXPECT_FALSE(sim.Link->isActive()) << c.name;
    }
}

namespace {

// At the link's real time: the wake-up pause is a real second.
class ProgramDownloadRealTime : public ProgramDownload {
protected:
    // A time scale of 1.0 makes the wake-up pause a real second.
    ProgramDownloadRealTime() : ProgramDownload(1.0) {}
};

QDateTime JournalTime(const QString &line)
{
    // Each journal line begins with a 23-character timestamp in this format.
    return QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

} // namespace

TEST_F(ProgramDownloadRealTime, LineSequenceInTheJournal)
{
    // 4608 bytes make 18 blocks, so with the first block at 16 only blocks 16 and 17 are sent.
    ASSERT_EQ(Send(Image(4096 + 512)), erDone);
    const QStringList lines = QString::fromUtf8(Journal.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList host;  // what the host sent, without the times
    QList<QDateTime> bursts;
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("host>ECR")))
            continue;
        if (line.contains(QLatin1String("wake-up burst"))) {
            host << QStringLiteral("burst");
            EXPECT_THAT(line, ContainsText(QLatin1String("4800 bit/s  64 bytes")));
            bursts << JournalTime(line);
        } else {
            static const QRegularExpression frame(QStringLiteral("frame cmd (\\d+) addr (\\d+)"));
            const QRegularExpressionMatch m = frame.match(line);
            host << (m.hasMatch() ? m.captured(1) + QLatin1Char('/') + m.captured(2) : line);
        }
    }
    // Expected order: two wake-up bursts, command 14 frames to addresses 1 and 16, the program
    // start 15/0, another burst, blocks 16 and 17, then the program end 15/1.
    EXPECT_EQ(host, QStringList({"burst", "burst", "14/1", "14/16", "15/0", "burst", "15/16", "15/17", "15/1"}))
        << qPrintable(QString::fromUtf8(Journal.data()));
    ASSERT_GE(bursts.size(), 2);
    // The one-second pause between the first two bursts is checked with 50 ms of slack.
    EXPECT_GE(bursts[0].msecsTo(bursts[1]), 950);
}

TEST_F(ProgramDownloadRealTime, CancelDuringTheWakeUpClosesThePortQuietly)
{
    // Cancelling 200 ms after the wait message lands inside the real one-second pause.
    Sink.OnStatus = [this](const QString &text) {
        if (text == QLatin1String("Wait 1 second..."))
            QTimer::singleShot(200, [this] { Sink.Cancel(); });
    };
    EXPECT_EQ(Send(Image(8192)), erCancelled);
    EXPECT_TRUE(Sink.Errors().isEmpty());
    // No wait is counted, no error is shown and nothing is sent, so a cancel during the pause
    // stops before connecting.
    EXPECT_EQ(Sink.Waits, 0);
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());  // not even the hello
    ExpectNoGoodbyeAndPortClosed();
}
