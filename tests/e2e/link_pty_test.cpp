// The link component over a real pseudo-terminal against qv27k-sim, in real
// time: hello, identification read, a block read and a write, goodbye, and
// the debug log of it all.

#include <QtGlobal>

// Pseudo-terminals exist only on Unix-like systems.
#ifdef Q_OS_UNIX
#include "base/settings.h"
#include "common/testsupport.h"
#include "link/frame.h"
#include "link/qtserialservice.h"
#include "link/vornibus.h"
#include "link_simprocess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

namespace {

QByteArray FrameLine(const TLinkPayload &payload)
{
    const TLinkFrame frame = EncodeFrame(payload);
    return QByteArray(reinterpret_cast<const char *>(frame.data()), LinkFrameSize);
}

// A logged byte run: title, 16 "xx " a line, the remainder, an empty line.
QStringList Lines(const char *title, const QByteArray &bytes)
{
    QStringList lines{QString::fromLatin1(title)};
    for (int at = 0; at < bytes.size(); at += 16) {
        QString line;
        for (char c : bytes.mid(at, 16))
            line += QString::asprintf("%2.2x ", unsigned(quint8(c)));
        lines << line;
    }
    lines << QString();
    return lines;
}

QStringList Sent(const TLinkPayload &payload) { return Lines(">>>>>>Send data<<<<<<<<", FrameLine(payload) + '\xFF'); }
QStringList Answered(const QByteArray &bytes) { return Lines(">>>>>>Receive data<<<<<<<<", bytes); }

TLinkPayload Request(quint8 command, quint16 address, const QByteArray &data)
{
    return MakePayload(command, address, reinterpret_cast<const quint8 *>(data.constData()), std::size_t(data.size()));
}

}  // namespace

TEST(LinkPty, SessionWithTheSimulatedRegisterInRealTime)
{
    TTempProgramDir dir;
    TSimProcess sim(QV27K_BIN_DIR);
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    dir.Context.SetComOverride(2, sim.Device());

    TVornIBusComm link(new TQtSerialService(dir.Context), dir.Context);
    link.SetCommName("COM2");
    link.SetBaudRate(tbr115200);
    link.LogEnabled = true;
    link.SetClock([] { return QDateTime(QDate(2026, 12, 12), QTime(16, 20, 5)); });
    link.OpenPort();
    ASSERT_TRUE(link.isActive());

    // how long the session takes: bench_link_waits
    ASSERT_TRUE(link.Connect(1234));
    // RAM page 0 once more, for the bytes the identification read was answered with.
    TLinkBlock pageRequest{};
    pageRequest[2] = 0x10;
    const std::optional<TLinkBlock> page = link.ReadBlock(14, 16, pageRequest);
    ASSERT_TRUE(page);
    const QByteArray page0(reinterpret_cast<const char *>(page->data()), LinkDataSize);

    const std::optional<TLinkBlock> block = link.ReadBlock(0, 0);
    ASSERT_TRUE(block);
    const QByteArray status(reinterpret_cast<const char *>(block->data()), LinkDataSize);
    EXPECT_NE(status, QByteArray(LinkDataSize, 0));

    ASSERT_TRUE(link.WriteBlock(1, 0, {}));
    ASSERT_TRUE(link.Disconnect(1234, 0));
    link.ClosePort();

    QStringList expected;
    expected << Sent(Request(14, 1, FromHex("34 12 00 00 26 12 12 16 20 05 04 01"))) << Answered("\x02");
    for (int read = 0; read < 2; ++read)
        expected << Sent(Request(14, 16, FromHex("00 00 10"))) << Answered(FrameLine(Request(14, 16, page0)));
    expected << Sent(Request(0, 0, {})) << Answered(FrameLine(Request(0, 0, status)));
    expected << Sent(Request(1, 0, {})) << Answered("\x02");
    expected << Sent(Request(14, 2, FromHex("34 12 00 00 00"))) << Answered("\x02");
    QString text;
    for (const QString &line : expected)
        text += line + '\n';
    EXPECT_EQ(QString::fromLatin1(dir.Read("DEBUG.LOG")), text);
}

TEST(LinkPty, SilentRegisterTimesOutAndCancelEndsTheWait)
{
    TTempProgramDir dir;
    TSimProcess sim(QV27K_BIN_DIR, {"--silent"});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();

    TVornIBusComm link(new TQtSerialService(dir.Context), dir.Context);
    link.SetCommName(sim.Device());
    link.SetRetryCount(1);
    link.OpenPort();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(link.WriteBlock(1, 0, {}));
    // Two attempts, each 800 ms after the frame has left the port.
    EXPECT_GE(clock.elapsed(), 2 * 800);

    // how soon a cancel ends the wait: bench_link_waits
    QTimer::singleShot(100, &link, [&link] { link.Cancel(); });
    EXPECT_FALSE(link.Connect(1234));
    link.ClosePort();
}

#endif  // Q_OS_UNIX
