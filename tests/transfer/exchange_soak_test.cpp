// A long run of register exchanges of every kind against the simulated
// register on an in-process line, each with a random fault of the line or
// the register (lost frames, noise, bad checksums, wrong headers, refusals,
// a port that vanishes). Every exchange must end, as a success or with a
// clear failed step; no file may be left damaged; and the run must not leak
// descriptors or memory.

#include "common/testsupport.h"
#include "exchangesupport.h"
#include "base/settings.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "transfer/download.h"
#include "transfer/exchange.h"
#include "transfer/programdownload.h"
#include "transfer/programimage.h"
#include "transfer/upload.h"
#include "transfer/uprange.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

#if defined(__SANITIZE_ADDRESS__)
#define QV27K_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV27K_UNDER_ASAN 1
#endif
#endif

namespace {

// The host's line joined to the simulated register's line of the current
// exchange (each exchange gets a line with its own faults; the register
// stays the same).
class TSwitchPeer : public TLinePeer {
public:
    TSimLine *Line = nullptr;
    void HostWrote(const QByteArray &bytes, qint32 baudRate) override
    {
        if (Line)
            Line->HostWrote(bytes, baudRate);
    }
};

enum TKind { kTest, kUpload, kDownload, kDump, kProgram, KindCount };
enum TFault { fNone, fDrop, fNoise, fBadChecksum, fWrongHeader, fRefuseWrites, fRefuseHellos, fVanish, FaultCount };

const char *const KindNames[] = {"test", "upload", "download", "dump", "program"};
const char *const FaultNames[] = {"none", "drop", "noise", "bad checksum", "wrong header", "refuse writes",
                                  "refuse hellos", "vanish"};

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Resident memory in KiB (0 where it cannot be read).
qint64 ResidentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4 : 0;
}

// DEBUG.LOG as ClosePort writes it from the link's log.
QByteArray LogFileBytes(const QStringList &log)
{
    QByteArray text;
    for (const QString &line : log)
        text += line.toLatin1() + '\n';
    return text;
}

class ExchangeSoak : public ::testing::Test {
protected:
    void SetUp() override
    {
        Link->SetTimeScale(0.01);
        Link->SetPrompter(&Prompter);
        Link->LogEnabled = true;
        Dir.Context.PortNumber = 2;
        Dir.Context.BaudRateIndex = 0;
        // The register's RAM pages the dumps read, and an item file set.
        for (int page = 0; page < 4; ++page)
            Reg.SetRamPage(page, QByteArray(256, char('A' + page)));
        NewTables(PLU, Dept);
        for (int row = 1; row <= 20; ++row)
            PLU.SetCell(1, row, QStringLiteral("ITEM %1").arg(row));
        Dept.SetCell(1, 1, QStringLiteral("DAIRY"));
        SaveTables(PLU, Dept, SetPath());
        // A program image of 18 blocks: blocks 16 and 17 go to the register.
        QByteArray image(18 * 256, '\x5A');
        image.replace(image.size() - 6, 4, QByteArray("PL\x34\x12", 4));
        Dir.Write(QStringLiteral("image.hex"), image);
    }

    QString SetPath() const { return Dir.File(QStringLiteral("shop.PLU")); }
    QByteArray SetBytes() const
    {
        return Dir.Read(QStringLiteral("shop.PLU")) + '|' + Dir.Read(QStringLiteral("shop.DEP")) + '|'
               + Dir.Read(QStringLiteral("shop.RCY"));
    }

    TExchangeResult Run(TKind kind);

    TTempProgramDir Dir;
    TSimRegister Reg;
    TSwitchPeer Switch;
    TPipeSerialService *Port = new TPipeSerialService(&Switch);  // owned by Link
    std::unique_ptr<TVornIBusComm> Link = std::make_unique<TVornIBusComm>(Port, Dir.Context);
    TRecordingPrompter Prompter;
    TRecordingSink Sink;
    TItemTableModel PLU{igPLU};
    TItemTableModel Dept{igDepartment};
    QString Failure;
    QString Shown;
    QString LineError;
    QString Uploaded;  // PLU 1's name after the last upload
};

TExchangeResult ExchangeSoak::Run(TKind kind)
{
    TExchangeResult result = erFailed;
    const auto run = [&](TExchange &exchange) {
        result = exchange.Run();
        Failure = exchange.FailureText();
        Shown = exchange.ShownFailure();
        LineError = exchange.LineError();
    };
    switch (kind) {
    case kTest: {
        TExchange exchange(*Link, Sink, TestPlan);
        run(exchange);
        break;
    }
    case kUpload: {
        TItemTableModel plu(igPLU), dept(igDepartment);
        NewTables(plu, dept);
        LoadTables(plu, dept, SetPath());
        TExchange exchange(*Link, Sink, UploadPlan);
        TItemKinds kinds;
        kinds.Include(ikPLU);
        kinds.Include(ikDepartment);
        AddUploadSteps(exchange, kinds, 1, 20, TUploadTarget{plu, dept, RecyTable});
        run(exchange);
        if (result == erDone) {
            SaveTables(plu, dept, SetPath());
            Uploaded = plu.Cell(1, 1);
        }
        break;
    }
    case kDownload: {
        TItemKinds kinds;
        kinds.Include(ikPLU);
        TDownload download(kinds, 1, 20, TDownloadSource{PLU, Dept, RecyTable}, Prompter);
        TExchange exchange(*Link, Sink, DownloadPlan);
        download.AddSteps(exchange);
        run(exchange);
        break;
    }
    case kDump: {
        TMemoryRangeUpload upload(TMemoryRange{0, 4, maRAM}, Link->Context());
        TExchange exchange(*Link, Sink, MemoryRangePlan);
        upload.AddSteps(exchange);
        run(exchange);
        if (result == erDone)
            upload.WriteListing();
        break;
    }
    case kProgram: {
        TProgramImage image;
        EXPECT_TRUE(image.Open(Dir.File(QStringLiteral("image.hex"))));
        TProgramDownload download(image, 16);
        TExchange exchange(*Link, Sink, ProgramPlan);
        download.Prepare(exchange);
        run(exchange);
        break;
    }
    case KindCount:
        break;
    }
    return result;
}

}  // namespace

TEST_F(ExchangeSoak, TwoHundredExchangesWithRandomFaults)
{
    std::mt19937 random(20261212);
    const int runs = 200;
    const int warm = 20;  // descriptors and memory are compared from here on
    int fds = 0;
    qint64 memory = 0;
    int done = 0, failed = 0;
    for (int i = 0; i < runs; ++i) {
        if (i == warm) {
            fds = OpenDescriptors();
            memory = ResidentKiB();
        }
        const auto kind = TKind(random() % KindCount);
        const auto fault = TFault(random() % FaultCount);
        const int n = 1 + int(random() % 8);
        SCOPED_TRACE(QStringLiteral("exchange %1: %2 with %3 x%4").arg(i).arg(KindNames[kind], FaultNames[fault]).arg(n).toStdString());

        TSimLine line(Reg);
        line.ToHost = [this](const QByteArray &bytes) { Switch.ToHost(bytes); };
        switch (fault) {
        case fDrop: line.Faults.DropFrames = n; break;
        case fNoise: line.Faults.NoiseBytes = n; break;
        case fBadChecksum: line.Faults.BadChecksums = n; break;
        case fWrongHeader: line.Faults.WrongHeaders = n; break;
        case fRefuseWrites: line.Faults.RefuseWrites = n; break;
        case fRefuseHellos: line.Faults.RefuseHellos = 4 * n; break;
        default: break;
        }
        line.Faults.Seed = quint32(i + 1);
        bool vanished = false;
        int answers = 0;
        if (fault == fVanish)
            QObject::connect(&line, &TSimLine::Answered, [&] {
                if (++answers == n) {
                    vanished = true;
                    Port->Vanish();
                }
            });
        Switch.Line = &line;
        Sink.Lines.clear();
        const QByteArray setBefore = SetBytes();
        const QByteArray listingBefore = Dir.Read(QStringLiteral("TEMP.LOG"));
        QFile::remove(Dir.File(QStringLiteral("TEMP.BIN")));

        const TExchangeResult result = Run(kind);
        Switch.Line = nullptr;

        // Success or a clear failed step; never a cancel nor an unopened port.
        ASSERT_TRUE(result == erDone || result == erFailed) << result;
        if (fault == fNone) {
            EXPECT_EQ(result, erDone) << Failure.toStdString();
        }
        if (result == erDone) {
            ++done;
            EXPECT_TRUE(Sink.Errors().isEmpty()) << Sink.Errors().join('|').toStdString();
        } else {
            ++failed;
            EXPECT_FALSE(Failure.isEmpty());
            EXPECT_EQ(Sink.Errors(), QStringList{Shown});
        }
        // A vanished port fails the exchange and is named; otherwise the
        // port worked to the end.
        if (vanished) {
            EXPECT_EQ(result, erFailed);
            EXPECT_EQ(LineError, QStringLiteral("the port COM2 was disconnected"));
            EXPECT_TRUE(Shown.endsWith(QStringLiteral("\nThe port COM2 was disconnected."))) << Shown.toStdString();
        } else {
            EXPECT_EQ(LineError, QString());
        }

        // No file damaged: DEBUG.LOG is the whole log of this exchange; the
        // set and the listing change only after a success, and then whole.
        EXPECT_EQ(Dir.Read(QStringLiteral("DEBUG.LOG")), LogFileBytes(Link->Log()));
        EXPECT_EQ(Link->LogError(), QString());
        if (kind != kUpload || result != erDone) {
            EXPECT_EQ(SetBytes(), setBefore);
        }
        if (kind == kUpload && result == erDone) {
            TItemTableModel plu(igPLU), dept(igDepartment);
            NewTables(plu, dept);
            LoadTables(plu, dept, SetPath());
            EXPECT_EQ(plu.Cell(1, 1), Uploaded);
        }
        if (kind == kDump) {
            const QByteArray bin = Dir.Read(QStringLiteral("TEMP.BIN"));
            EXPECT_EQ(bin.size() % 256, 0);
            for (int page = 0; page < bin.size() / 256; ++page)
                EXPECT_EQ(bin.mid(page * 256, 256), Reg.RamPage(page)) << page;
            if (result == erDone) {
                EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.LOG")).count("\r\n"), 4 * 16);
            } else {
                EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.LOG")), listingBefore);
            }
        }
        if (kind == kProgram && result == erDone) {
            EXPECT_EQ(Reg.ProgramBlocks, 2);
        }
    }
    // Faults both ended exchanges and were ridden out.
    EXPECT_GT(done, runs / 4);
    EXPECT_GT(failed, runs / 10);
    EXPECT_EQ(OpenDescriptors(), fds);
#ifndef QV27K_UNDER_ASAN
    EXPECT_LT(ResidentKiB() - memory, 4096) << "KiB grown over " << runs - warm << " exchanges";
#else
    // AddressSanitizer keeps freed memory in quarantine, so the resident size
    // grows without a leak; its leak checker covers this build instead.
    (void)memory;
#endif
}
