// Memory range upload: the request blocks, the listing format and the
// range dialog.

#include "app/mainform.h"
#include "base/settings.h"
#include "common/testsupport.h"
#include "exchangesupport.h"
#include "transfer/datadlg.h"
#include "transfer/exchange.h"
#include "transfer/uprange.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Checks the first bytes of the request block. Bytes 0 and 1 carry the low 16 bits of the page,
// low byte first, and byte 2 is 0x10 for RAM and 0 for ROM. For example, page 0x12345 gives 45 23
// 00. Every byte from 3 on is zero.
TEST(TMemoryRangeTest, RequestCarriesTheLow16BitsOfThePageAndTheArea)
{
    struct Case {
        quint32 page;
        TMemoryArea area;
        const char *head;
    };
    const Case cases[] = {
        {0, maROM, "00 00 00 00"},
        {7, maROM, "07 00 00 00"},
        {0x0123, maRAM, "23 01 10 00"},
        {0x12345, maROM, "45 23 00 00"},
        {0xFFFF, maRAM, "ff ff 10 00"},
    };
    for (const Case &c : cases) {
        const auto block = MemoryPageRequest(c.page, c.area);
        // Copies the block into a QByteArray so that its head can be shown as hex text.
        const QByteArray bytes(reinterpret_cast<const char *>(block.data()), int(block.size()));
        EXPECT_EQ(HexBytes(bytes.left(4)), c.head) << c.page;
        EXPECT_EQ(bytes.mid(3), QByteArray(253, '\0'));
    }
}

TEST(TMemoryRangeTest, ListingLineOfTheWorkedExample)
{
    // page 0x0123, line 2: 41 42 43 00 and twelve spaces
    QByteArray page(256, '\0');
    page.replace(32, 16, QByteArray("ABC\0            ", 16));
    const QList<QByteArray> lines = MemoryListingPage(0x0123, reinterpret_cast<const quint8 *>(page.constData())).split('\n');
    ASSERT_EQ(lines.size(), 17);  // 16 lines ended by CR LF
    // The address column is page × 256 + offset in 8 hex digits: 0x0123 × 256 + 0x20 = 0x12320.
    // The text column shows the zero byte as a dot and the spaces as themselves.
    EXPECT_EQ(lines[2], QByteArray("00012320  41 42 43 00 20 20 20 20 20 20 20 20 20 20 20 20 ABC.            \r"));
    EXPECT_EQ(lines[0].left(10), QByteArray("00012300  "));
    EXPECT_EQ(lines[15].left(10), QByteArray("000123f0  "));
}

TEST(TMemoryRangeTest, ListingShowsTheFullAddressAndTheBytesAsTheyAre)
{
    QByteArray page(256, '\0');
    page.replace(0, 4, QByteArray("\x1f\x20\x7f\xe9", 4));
    const QByteArray text = MemoryListingPage(0x12345, reinterpret_cast<const quint8 *>(page.constData()));
    EXPECT_TRUE(text.startsWith(QByteArray("01234500  1f 20 7f e9 00 ")));
    // below 0x20 a dot; 0x20 and above the byte itself (an 8-bit text file)
    EXPECT_EQ(text.mid(10 + 48, 18), QByteArray(". \x7f\xe9............\r\n", 18));
    // Page 0xFFFFFFFF gives ten address digits, so the address is not cut to 8 digits.
    EXPECT_TRUE(MemoryListingPage(0xFFFFFFFFu, reinterpret_cast<const quint8 *>(page.constData())).startsWith("ffffffff00  "));
}

TEST(TDataDlgTest, FieldsDefaultsFilterAndResults)
{
    TDataDlg dlg;
    TMemoryRange range;
    // A count of -1 proves that Results overwrote it. The defaults are page 0, 8 pages and ROM.
    range.Count = -1;
    ASSERT_TRUE(dlg.Results(range));
    EXPECT_EQ(range.StartPage, 0u);
    EXPECT_EQ(range.Count, 8);
    EXPECT_EQ(range.Area, maROM);

    // G and space are swallowed; hex digits of both cases go through
    dlg.Edit1->clear();
    QTest::keyClicks(dlg.Edit1, QStringLiteral("1G a f"));
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("1af"));
    QTest::keyClick(dlg.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("1a"));
    dlg.Edit2->setText(QStringLiteral("3"));
    dlg.RamBtn->setChecked(true);
    ASSERT_TRUE(dlg.Results(range));
    // The start page "1a" is read as hex, giving 0x1A = 26.
    EXPECT_EQ(range.StartPage, 0x1Au);
    EXPECT_EQ(range.Count, 3);
    EXPECT_EQ(range.Area, maRAM);

    // numbers that do not convert
    dlg.Edit2->setText(QStringLiteral("x"));
    // A count that is not a number makes Results false. So does an empty start page.
    EXPECT_FALSE(dlg.Results(range));
    dlg.Edit2->setText(QStringLiteral("2"));
    dlg.Edit1->clear();
    EXPECT_FALSE(dlg.Results(range));
}

TEST(TDataDlgTest, RunSetsTheCaptionAndKeepsTheFields)
{
    TDataDlg dlg;
    TMemoryRange range;
    dlg.Edit1->setText(QStringLiteral("10"));
    // OK is queued, so it runs inside the modal loop that Run starts.
    QTimer::singleShot(0, &dlg, [&] { dlg.OKBtn->click(); });
    ASSERT_TRUE(dlg.Run(QStringLiteral("Upload data range"), range));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Upload data range"));
    EXPECT_EQ(range.StartPage, 0x10u);
    // the next use shows what was typed before; Cancel gives false
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("10"));
    QTimer::singleShot(0, &dlg, [&] { dlg.CancelBtn->click(); });
    EXPECT_FALSE(dlg.Run(QStringLiteral("Upload data range"), range));
}

// --- the upload against the simulated register -------------------------------

namespace {

class MemoryRange : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir.Context.PortNumber = 2;
        Dir.Context.BaudRateIndex = 0;
    }

    // The listing is written only when the exchange ends with erDone. A failed run therefore
    // leaves the earlier TEMP.LOG as it was.
    TExchangeResult Run(const TMemoryRange &range)
    {
        TMemoryRangeUpload upload(range, Sim.Link->Context());
        TExchange x(*Sim.Link, Sink, MemoryRangePlan);
        upload.AddSteps(x);
        const TExchangeResult result = x.Run();
        if (result == erDone)
            upload.WriteListing();
        return result;
    }

    // Bytes 0 to 2 of each page read, after the hello's identification read.
    QStringList Requests() const
    {
        QStringList heads;
        const auto reads = Sim.Filter.Frames(14, 16);
        // Index 0 is skipped because it is the hello's identification read. Bytes 3..5 of each
        // later read are the page and area fields of the request.
        for (qsizetype i = 1; i < reads.size(); ++i)
            heads << HexBytes(QByteArray(reinterpret_cast<const char *>(reads[i].data() + 3), 3));
        return heads;
    }

    TTempProgramDir Dir;
    TSimLink Sim{Dir.Context};
    TRecordingSink Sink;
};

} // namespace

TEST_F(MemoryRange, DefaultRangeMatchesTheFixture)
{
    // ROM page p holds byte (i + 3p) mod 256 at offset i; the fixture listing
    // was made from the same rule by a separate script
    QByteArray pages;
    for (int p = 0; p < 8; ++p) {
        QByteArray page(256, '\0');
        for (int i = 0; i < 256; ++i)
            page[i] = char((i + 3 * p) % 256);
        Sim.Reg.SetRomPage(p, page);
        pages += page;
    }
    // The default range asks for 8 ROM pages from page 0, one request per page.
    ASSERT_EQ(Run(TMemoryRange()), erDone);
    EXPECT_EQ(Requests(), QStringList({"00 00 00", "01 00 00", "02 00 00", "03 00 00", "04 00 00", "05 00 00",
                                       "06 00 00", "07 00 00"}));
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Receive Data...", "Disconnect..."}));
    // The margin and the progress count are both 8, one for each page.
    EXPECT_EQ(Sink.Margin(), 8);
    EXPECT_EQ(Sink.Progress(), 8);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_TRUE(Sim.Filter.Frames(0, 0).isEmpty());  // no status check
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.BIN")), pages);
    QFile fixture(QStringLiteral(QV27K_TESTDATA_DIR "/dump/rom-0-8.log"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray log = Dir.Read(QStringLiteral("TEMP.LOG"));
    EXPECT_EQ(log, fixture.readAll());
    // 8 pages × 16 lines give 128 CR LF pairs. The last line, at 0x7f0, is page 7 at offset 0xf0.
    EXPECT_EQ(log.count("\r\n"), 128);
    EXPECT_TRUE(log.startsWith("00000000  "));
    EXPECT_THAT(log, ContainsText("\r\n000007f0  "));
}

TEST_F(MemoryRange, RamAndAStartPageAbove0xFFFF)
{
    Sim.Reg.SetRamPage(10, QByteArray(256, 'A'));
    Sim.Reg.SetRamPage(11, QByteArray(256, 'B'));
    TMemoryRange range;
    range.StartPage = 0x1000A;
    range.Count = 2;
    range.Area = maRAM;
    ASSERT_EQ(Run(range), erDone);
    // only the low 16 bits travel
    EXPECT_EQ(Requests(), QStringList({"0a 00 10", "0b 00 10"}));
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.BIN")), QByteArray(256, 'A') + QByteArray(256, 'B'));
    const QByteArray log = Dir.Read(QStringLiteral("TEMP.LOG"));
    // The listing uses the full page number: 0x1000A × 256 = 0x1000A00.
    EXPECT_TRUE(log.startsWith("01000a00  41 41 "));
    EXPECT_THAT(log, ContainsText("\r\n01000bf0  42 42 "));
}

TEST_F(MemoryRange, CountZeroWritesEmptyFilesAndSaysGoodbye)
{
    Dir.Write(QStringLiteral("TEMP.BIN"), "old");
    Dir.Write(QStringLiteral("TEMP.LOG"), "old");
    TMemoryRange range;
    range.Count = 0;
    // With count 0 no page is requested and the goodbye still reports 0. Both files are truncated
    // to empty rather than left holding "old".
    ASSERT_EQ(Run(range), erDone);
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_TRUE(QFile::exists(Dir.File(QStringLiteral("TEMP.BIN"))));
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.BIN")), QByteArray());
    EXPECT_TRUE(QFile::exists(Dir.File(QStringLiteral("TEMP.LOG"))));
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.LOG")), QByteArray());
}

TEST_F(MemoryRange, FailedReadKeepsThePagesReadAndTheOldListing)
{
    Dir.Write(QStringLiteral("TEMP.LOG"), "earlier listing");
    // page 2 is never answered
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 14 && p[1] == 16 && p[3] == 2 && p[5] == 0; };
    ASSERT_EQ(Run(TMemoryRange()), erFailed);
    EXPECT_EQ(Sink.Errors(),
              QStringList("Receive Data...Error!\n  The register stopped answering after block 2 of this step."));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1}));
    // TEMP.BIN holds the two pages read before the failure. TEMP.LOG keeps its earlier text,
    // because the listing is written only on success.
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.BIN")), Sim.Reg.RomPage(0) + Sim.Reg.RomPage(1));
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.LOG")), QByteArray("earlier listing"));
    EXPECT_FALSE(Sim.Link->isActive());
}

TEST_F(MemoryRange, FailedHelloSaysOneGoodbye)
{
    Sim.Line.Faults.Silent = true;
    Dir.Write(QStringLiteral("TEMP.BIN"), "old");
    ASSERT_EQ(Run(TMemoryRange()), erFailed);
    EXPECT_EQ(Sink.FailedSteps(), QStringList("Connect...Error!"));
    // one goodbye: a Disconnect that a silent register makes send three times
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1}));
    // The hello failed, so no page was read and TEMP.BIN still holds "old".
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.BIN")), QByteArray("old"));  // not reached
}

TEST_F(MemoryRange, MainWindowCommandOpensTheListing)
{
    TMainForm form(Dir.Context);
    // Points the form's command host at the simulated link, so the menu command runs against the
    // simulated register.
    form.CommandHost().Link = Sim.Link.get();
    EXPECT_TRUE(form.MemoryRangeAction->isEnabled());
    QStringList opened;
    // Captures the path instead of opening an editor. The opener is reset afterwards so later
    // tests are not affected.
    SetTextEditorOpener([&opened](const QString &path) { opened << path; });
    form.DataDlg->Edit2->setText(QStringLiteral("2"));
    // The range dialog runs modally inside trigger(), so its OK is queued first.
    QTimer::singleShot(0, form.DataDlg, [&form] { form.DataDlg->OKBtn->click(); });
    form.MemoryRangeAction->trigger();
    SetTextEditorOpener(nullptr);
    EXPECT_EQ(opened, QStringList(MemoryLogFile(Sim.Link->Context())));
    EXPECT_EQ(form.DataDlg->windowTitle(), QStringLiteral("Upload data range"));
    // Two pages give 2 × 256 = 512 bytes and 2 × 16 = 32 listing lines.
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.BIN")).size(), 512);
    EXPECT_EQ(Dir.Read(QStringLiteral("TEMP.LOG")).count("\r\n"), 32);
}
