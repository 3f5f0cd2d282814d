// The command line against qv27k-sim emulating the wire (--line-time): over
// a pseudo-terminal the host's bytes leave at once while the simulator
// answers only after the request's and the answer's wire time, as a real
// line would. Every exchange must still succeed, the goodbye's short wait
// included: at 9600 bit/s, the slowest line, and with the simulator timing
// each frame at the rate it came at (the hello at 9600, the session at the
// 115200 the command line asks for).

#include "common/testsupport.h"
#include "link_simprocess.h"
#include "qv27krun.h"

#include <gtest/gtest.h>

namespace {

// A program image of 18 blocks: blocks 16 and 17 are sent, the last one
// ending in the trailer "PL" and the image word 0x1234.
QByteArray SmallProgramImage()
{
    QByteArray image(18 * 256, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 13) % 256);
    image.replace(image.size() - 6, 4, QByteArray("PL\x34\x12", 4));
    return image;
}

struct TLineTimeCase {
    const char *LineTime;  // qv27k-sim --line-time
    const char *Baud;      // qv27k --baud: the session's rate
    bool Recycling;        // the recycling table too (50 entries, 12 frames)
};

class LineTimeE2E : public ::testing::TestWithParam<TLineTimeCase> {
protected:
    TQv27kRun Qv27k(const QString &device, const QStringList &args) const
    {
        return RunQv27k(QStringLiteral(QV27K_BIN_DIR),
                        QStringList{QStringLiteral("--program-dir"), Dir.Path(), QStringLiteral("--port"), device,
                                    QStringLiteral("--baud"), QString::fromLatin1(GetParam().Baud)}
                            + args,
                        120000);
    }
    TTempProgramDir Dir;
};

}  // namespace

TEST_P(LineTimeE2E, EveryCommandPassesAtTheEmulatedLineTime)
{
    Dir.Write(QStringLiteral("image.hex"), SmallProgramImage());
    TSimProcess sim(QStringLiteral(QV27K_BIN_DIR), {QStringLiteral("--line-time"), QString::fromLatin1(GetParam().LineTime)});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();
    const QString set = Dir.File(QStringLiteral("shop.PLU"));

    // Every kind of exchange: hello, status and RAM page reads, table reads
    // and writes (a download reads the table before it writes), memory dump,
    // program blocks, goodbye. A frame's wire time is the same whatever table
    // it carries: at 9600 bit/s the small department table stands for the
    // long recycling table, which the faster case reads and writes.
    // The slow case leaves out the test command and the memory dump: their
    // frames (hello, status, RAM page reads, goodbye) are those of every
    // other command's hello and goodbye at the same rate.
    const bool recy = GetParam().Recycling;
    QList<QStringList> commands = {
        QStringList{"upload", set, "--plu", "1-3", "--dept"} + (recy ? QStringList{"--recy"} : QStringList{}),
        {"download", set, recy ? "--recy" : "--dept"},
        {"program", Dir.File(QStringLiteral("image.hex"))},
    };
    if (recy) {
        commands.prepend({"test"});
        commands.append({"dump", "--count", "2", "--ram"});
    }
    for (const QStringList &command : commands) {
        const TQv27kRun run = Qv27k(sim.Device(), command);
        EXPECT_EQ(run.Status, 0) << command.join(' ').toStdString() << ":\n" << run.Err.toStdString();
        EXPECT_THAT(run.Err, Not(ContainsText(QLatin1String("Error!"))));
    }
    if (recy) {
        EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.BIN")).size(), 2 * 256);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, LineTimeE2E,
                         ::testing::Values(TLineTimeCase{"9600", "0", false}, TLineTimeCase{"auto", "4", true}));
