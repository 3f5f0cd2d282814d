// qv27k dump and qv27k program in real time over a pseudo-terminal against
// qv27k-sim, as a service technician runs them.

#include "common/testsupport.h"
#include "link_simprocess.h"
#include "qv27krun.h"
#include "sim/simregister.h"

#include <gtest/gtest.h>

namespace {

// Runs qv27k with the temporary folder as its program folder and the simulator's pseudo-terminal
// as its port, put ahead of the command's own arguments, so TEMP.BIN, TEMP.LOG and DEBUG.LOG from
// every run here land in dir.
TQv27kRun Qv27k(const TTempProgramDir &dir, const QString &device, const QStringList &args)
{
    return RunQv27k(QStringLiteral(QV27K_BIN_DIR),
                    QStringList{QStringLiteral("--program-dir"), dir.Path(), QStringLiteral("--port"), device} + args);
}

} // namespace

TEST(ServicePty, DumpOfTwoRamPages)
{
    TTempProgramDir dir;
    // Page 0x10 is 256 'P' bytes (0x50) and page 0x11 counts down from 0xff to 0x00, so the first
    // and last lines of the hex dump can be written out in full.
    QByteArray page16(256, 'P'), page17(256, '\0');
    for (int i = 0; i < 256; ++i)
        page17[i] = char(255 - i);
    {
        // The register is built and saved in its own scope, before the simulator process is
        // started with sim.json as its state.
        TSimRegister reg;
        reg.SetRamPage(0x10, page16);
        reg.SetRamPage(0x11, page17);
        reg.Save(dir.File(QStringLiteral("sim.json")));
    }
    TSimProcess sim(QStringLiteral(QV27K_BIN_DIR), {QStringLiteral("--state"), dir.File(QStringLiteral("sim.json")),
                                                    QStringLiteral("--no-save")});
    ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();

    // Start 10 names page 0x10, as the dump address 00001000 in the log shows, and count 2 takes
    // pages 0x10 and 0x11.
    const TQv27kRun run = Qv27k(dir, sim.Device(), {"dump", "--start", "10", "--count", "2", "--ram"});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_THAT(run.Out, ContainsText(QLatin1String("TEMP.BIN")));
    EXPECT_EQ(dir.Read(QStringLiteral("TEMP.BIN")), page16 + page17);
    const QByteArray log = dir.Read(QStringLiteral("TEMP.LOG"));
    // 2 pages of 256 bytes at 16 bytes a line give 32 CR LF lines.
    EXPECT_EQ(log.count("\r\n"), 32);
    EXPECT_TRUE(log.startsWith("00001000  50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 PPPPPPPPPPPPPPPP\r\n"));
    // Last line: page 0x11 from offset 0xf0, address 0x11f0, where the bytes are 255-240 = 0x0f
    // down to 0x00.
    EXPECT_TRUE(log.endsWith("000011f0  0f 0e 0d 0c 0b 0a 09 08 07 06 05 04 03 02 01 00 ................\r\n"));
    EXPECT_THAT(dir.Read(QStringLiteral("DEBUG.LOG")), ContainsText(">>>>>>Receive data<<<<<<<<"));
}

TEST(ServicePty, ProgramImageIsStoredByTheRegister)
{
    TTempProgramDir dir;
    // 8192 bytes are 32 pages of 256, each byte (i * 7) % 256.
    QByteArray image(8192, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7) % 256);
    // Puts "PL" and then 0x34 0x12 at bytes 8186 to 8189; the register reads those two bytes low
    // byte first as the word 0x1234.
    image.replace(8192 - 6, 4, QByteArray("PL\x34\x12", 4));
    // The sum covers all 8192 bytes, the last two included, and tops out at 8192 * 255 = 2088960,
    // well inside unsigned.
    unsigned sum = 0;
    for (const char c : image)
        sum += static_cast<unsigned char>(c);
    dir.Write(QStringLiteral("image.hex"), image);
    // 8000 bytes is less than the 8192 of a whole image, so program refuses it with exit 2.
    dir.Write(QStringLiteral("bad.hex"), image.left(8000));
    const QString state = dir.File(QStringLiteral("sim.json"));
    {
        // No --no-save here: the state file is read back after the scope ends the simulator.
        TSimProcess sim(QStringLiteral(QV27K_BIN_DIR), {QStringLiteral("--state"), state});
        ASSERT_FALSE(sim.Device().isEmpty()) << sim.Error().toStdString();

        const TQv27kRun bad = Qv27k(dir, sim.Device(), {"program", dir.File(QStringLiteral("bad.hex"))});
        EXPECT_EQ(bad.Status, 2);
        EXPECT_THAT(bad.Err, ContainsText(QLatin1String("Not a valid file!")));

        const TQv27kRun run = Qv27k(dir, sim.Device(), {"program", dir.File(QStringLiteral("image.hex"))});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_THAT(run.Out, ContainsText(QLatin1String("16 blocks")));
    }  // the simulator saves its state as it ends

    TSimRegister reg;
    reg.Load(state);
    EXPECT_EQ(reg.ProgramBlocks, 16);
    EXPECT_EQ(reg.ProgramWord, 0x1234);
    EXPECT_EQ(reg.ProgramChecksum, sum % 65536);
    EXPECT_EQ(reg.RomPage(16), image.mid(16 * 256, 256));
    QByteArray last = image.right(256);
    // The register stores the 16-bit sum in the last two bytes of ROM page 31, low byte first, in
    // place of the image's own bytes.
    last[254] = char(sum & 0xFF);
    last[255] = char((sum >> 8) & 0xFF);
    EXPECT_EQ(reg.RomPage(31), last);
}
