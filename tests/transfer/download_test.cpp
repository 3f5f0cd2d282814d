// Download data against the simulated register on an in-process line: the
// name and tax checks, the refusals, the blocks each table goes out in, the
// end code of the goodbye and the register's state afterwards; the preview,
// the backup set and the verification.

#include "base/safefile.h"
#include "base/settings.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "exchangesupport.h"
#include "images/codecs.h"
#include "images/deptrec.h"
#include "images/plurec.h"
#include "images/recyimage.h"
#include "items/itemfiles.h"
#include "items/itemtables.h"
#include "transfer/download.h"
#include "transfer/downloadbackup.h"
#include "transfer/ecrstatus.h"
#include "transfer/upload.h"

#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The frame address is payload bytes 1 and 2, low byte first; byte 0 is the command. For example,
// 05 00 gives address 5.
int Address(const TLinkPayload &p) { return p[1] | p[2] << 8; }
// Data byte i of a frame payload.
int Data(const TLinkPayload &p, int i) { return p[3 + i]; }
// Returns n data bytes starting at data offset at, which is payload offset 3 + at.
QByteArray DataBytes(const TLinkPayload &p, int at, int n)
{
    return QByteArray(reinterpret_cast<const char *>(p.data() + 3 + at), n);
}

class Download : public ::testing::Test {
protected:
    // The '.' decimal separator lets prices such as "2.49" parse. Both tables take the context's
    // codec and start empty.
    void SetUp() override
    {
        Dir.Context.PortNumber = 2;
        Dir.Context.BaudRateIndex = 0;
        Dir.Context.Codec.SetDecimalSeparator(QLatin1Char('.'));
        PLU.SetCodec(Dir.Context.Codec);
        Dept.SetCodec(Dir.Context.Codec);
        ResetTable(PLU);
        ResetTable(Dept);
    }

    // The recorded frames, sink lines and prompts from earlier runs are cleared first, so each
    // run's checks see only their own traffic. A fresh TDownload is built for every run, and its
    // results are copied into the fields below once Run() returns.
    TExchangeResult Run(TItemKinds selection, qint32 from = 1, qint32 to = 1, const TDownloadOptions &options = {})
    {
        Sim.Filter.Sent.clear();
        Sink.Lines.clear();
        Sim.Prompter.Shown.clear();
        TDownload download(selection, from, to, {PLU, Dept, Recy}, Sim.Prompter, options);
        const TExchangeResult result = download.Run(*Sim.Link, Sink);
        EndCode = download.EndCode();
        InputError = download.InputError();
        Fault = download.InputFault();
        Summary = download.Summary();
        Changes = download.Changes();
        Differences = download.Differences();
        Verified = download.Verified();
        BackupPath = download.BackupPath();
        return result;
    }
    static TItemKinds Kinds(std::initializer_list<TItemKind> kinds)
    {
        TItemKinds set;
        for (TItemKind k : kinds)
            set.Include(k);
        return set;
    }
    // Column 1 of the PLU grid is the name.
    void NamePLU(int no, const QString &name) { PLU.SetCell(1, no, name); }
    // Frames the host wrote with that command and address.
    QList<TLinkPayload> Frames(int cmd, int addr) const { return Sim.Filter.Frames(cmd, addr); }
    // Counts every frame that changes the register: command 1 (parameters), command 4 (recycling
    // chunks), and command 14 at address 5 (PLU change blocks), 7 (departments) or 8 (stock-mode
    // PLU blocks). Reads at addresses 3 and 6 are not counted.
    int Writes() const
    {
        int n = 0;
        for (const TLinkPayload &p : Sim.Filter.Sent)
            if (p[0] == 1 || p[0] == 4 || (p[0] == 14 && (Address(p) == 5 || Address(p) == 7 || Address(p) == 8)))
                ++n;
        return n;
    }

    TTempProgramDir Dir;
    TSimLink Sim{Dir.Context};
    TRecordingSink Sink;
    TItemTableModel PLU{igPLU};
    TItemTableModel Dept{igDepartment};
    TRecyTable Recy{};
    // Stays -1 until the first Run() copies the download's end code.
    int EndCode = -1;
    bool InputError = false;
    TInputFault Fault;
    QString Summary;
    TChangeList Changes, Differences;
    bool Verified = false;
    QString BackupPath;
};

TEST_F(Download, NothingTickedConnectsChecksAndLeavesWithCodeZero)
{
    // The four frames are the hello, its identification read at 14/16, the status read at 0/0 and
    // a goodbye with code 0.
    EXPECT_EQ(Run({}), erDone);
    ASSERT_EQ(Sim.Filter.Sent.size(), 4);
    EXPECT_EQ(Sim.Filter.Hellos().size(), 1);
    EXPECT_EQ(Frames(14, 16).size(), 1);  // the hello's identification read
    EXPECT_EQ(Frames(0, 0).size(), 1);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_EQ(Sim.Reg.LastGoodbyeCode, 0);
    EXPECT_EQ(EndCode, 0);
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...", "Disconnect..."}));
}

TEST_F(Download, OnePLUAsksForOneAndWritesOneBlockAtMost)
{
    NamePLU(42, "BREAD");
    EXPECT_EQ(Run(Kinds({ikPLU}), 42, 42), erDone);
    const auto reads = Frames(14, 3);
    ASSERT_EQ(reads.size(), 1);
    // PLU 42 is index 41, 0x29; the read asks for one record from that index.
    EXPECT_EQ(HexBytes(DataBytes(reads[0], 0, 5)), "01 29 00 00 00");  // one PLU, index 41
    const auto writes = Frames(14, 5);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(Data(writes[0], 0), 1);
    EXPECT_EQ(HexBytes(DataBytes(writes[0], 1, 2)), "29 00");
    // A step that wrote records ends with goodbye code 2. The sink shows the download step, the
    // read-back of the register's copy, and the download step again.
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({2}));
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...", "Download PLU...", "Upload PLU...",
                                       "Download PLU...", "Disconnect..."}));
    EXPECT_EQ(Sink.Margin(), 1);
    EXPECT_EQ(Sink.Progress(), 1);

    // the same PLU again: the register has it, nothing is written
    EXPECT_EQ(Run(Kinds({ikPLU}), 42, 42), erDone);
    // The second run reads the PLU again but finds it equal, so Writes() is 0.
    EXPECT_EQ(Frames(14, 3).size(), 1);
    EXPECT_EQ(Writes(), 0);
}

TEST_F(Download, NineChangedPLUsGoOutInFiveBlocks)
{
    for (int no = 1; no <= 10; ++no)
        NamePLU(no, QStringLiteral("ITEM %1").arg(no));
    ASSERT_EQ(Run(Kinds({ikPLU}), 1, 10), erDone);  // the register now holds them
    // Column 3 is the unit price. Rows 1 to 9 change and row 10 keeps its price.
    for (int no = 1; no <= 9; ++no)
        PLU.SetCell(3, no, QStringLiteral("%1.25").arg(no));  // row 10 stays

    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 10), erDone);
    const auto reads = Frames(14, 3);
    // Reads take up to 7 records each, so the 10 PLUs need two reads: 7 + 3.
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(Data(reads[0], 0), 7);
    EXPECT_EQ(Data(reads[1], 0), 3);
    const auto writes = Frames(14, 5);
    ASSERT_EQ(writes.size(), 5);
    // Writes carry at most two 125-byte entries per block, so 9 changed PLUs go out as 2 + 2 + 2 +
    // 2 + 1. Each entry starts with its index: block b has 2b and 2b + 1.
    const int counts[] = {2, 2, 2, 2, 1};
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(Data(writes[b], 0), counts[b]) << b;
        EXPECT_EQ(Data(writes[b], 1), 2 * b) << b;  // index of the first entry
        if (counts[b] == 2) {
            EXPECT_EQ(Data(writes[b], 1 + 125), 2 * b + 1) << b;
        }
    }
    // the last entry of the last block ends where one entry ends
    EXPECT_EQ(DataBytes(writes[4], 126, 130), QByteArray(130, '\0'));
    // Data bytes 126 to 255 of a one-entry block are zero; there is no second entry in it.
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({2}));
    // The register records one change per written PLU: 10 from the first run and 9 from the
    // second.
    EXPECT_EQ(Sim.Reg.Changes.size(), 10 + 9);
    EXPECT_EQ(Summary, "Download data: 9 PLUs written");
}

TEST_F(Download, UnchangedRangeSendsOnlyReadsAndKeepsEndCodeThree)
{
    for (int no = 1; no <= 20; ++no)
        NamePLU(no, QStringLiteral("ITEM %1").arg(no));
    ASSERT_EQ(Run(Kinds({ikPLU}), 1, 20), erDone);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({2}));
    // The first run writes the 20 PLUs in 10 blocks of two.
    EXPECT_EQ(Frames(14, 5).size(), 10);

    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 20), erDone);
    // 20 records need three reads (7 + 7 + 6). With nothing to write, the goodbye carries code 3
    // instead of 2.
    EXPECT_EQ(Frames(14, 3).size(), 3);
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(EndCode, 3);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({3}));
    EXPECT_EQ(Sim.Reg.LastGoodbyeCode, 3);
    EXPECT_EQ(Summary, "Download data: PLUs unchanged");
    EXPECT_EQ(Run(Kinds({ikPLU, ikDepartment, ikRecycling}), 1, 20), erDone);
    // The recycling table counts as written even though nothing in it changed, while PLUs and
    // departments are compared with the register first.
    EXPECT_EQ(Summary, "Download data: PLUs unchanged, departments unchanged, recycling table written");
}

TEST_F(Download, NameRepeatsInsideTheRangeStopBeforeConnecting)
{
    // SUGAR repeats at 3 and 7 and SALT at 9 and 12. "salt" at 20 differs only in case and is no
    // repeat.
    NamePLU(3, "SUGAR");
    NamePLU(7, "SUGAR");
    NamePLU(9, "SALT");
    NamePLU(12, "SALT");
    NamePLU(20, "salt");  // case counts
    // outside the range the repeat does not matter
    EXPECT_EQ(Run(Kinds({ikPLU}), 8, 11), erDone);
    EXPECT_TRUE(Sim.Prompter.Shown.isEmpty());
    EXPECT_EQ(Run(Kinds({ikPLU}), 4, 8), erDone);

    // The whole range holds both pairs. The one reported is 3 and 7, and the check fails before
    // the port opens: no frame, no sink line, no connection.
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 3000), erFailed);
    EXPECT_EQ(Sim.Prompter.Shown, QStringList({"info:PLU name repeat: No. 3 and No. 7"}));
    EXPECT_TRUE(InputError);
    EXPECT_EQ(Fault.Kind, ikPLU);  // the window takes the cursor to PLU 3
    EXPECT_EQ(Fault.Row, 3);
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
    EXPECT_FALSE(Sim.Port->IsOpen());
    EXPECT_TRUE(Sink.Lines.isEmpty());

    Dept.SetCell(1, 2, "BREAD");
    Dept.SetCell(1, 5, "DAIRY");
    Dept.SetCell(1, 8, "BREAD");
    EXPECT_EQ(Run(Kinds({ikDepartment})), erFailed);
    EXPECT_EQ(Sim.Prompter.Shown, QStringList({"info:Dept name repeat: No. 2 and No. 8"}));
    EXPECT_EQ(Fault.Kind, ikDepartment);
    EXPECT_EQ(Fault.Row, 2);
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
}

TEST_F(Download, TwoRecyclingEntriesWithOnePLUNumberStopBeforeConnecting)
{
    // Entry index k is shown as No. k + 1, so indexes 2 and 10 are reported as No. 3 and No. 11.
    // PLU # 7 is reported rather than 9 because its first entry comes earlier.
    Recy[2].PLUNo = "7";
    Recy[4].PLUNo = "9";
    Recy[10].PLUNo = "7";  // would overwrite entry 3 in the register's slot 7
    Recy[11].PLUNo = "9";
    EXPECT_EQ(Run(Kinds({ikRecycling})), erFailed);
    EXPECT_EQ(Sim.Prompter.Shown, QStringList({"info:Recycling PLU # 7 repeat: No. 3 and No. 11"}));
    EXPECT_TRUE(InputError);
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
    // empty PLU # cells are no repeat
    Recy[10].PLUNo.clear();
    Recy[11].PLUNo.clear();
    EXPECT_EQ(Run(Kinds({ikRecycling})), erDone);
}

TEST_F(Download, FirstRepeatIsTheOneWithTheSmallestFirstRow)
{
    // B sits at 2, 5 and 6 and C at 3 and 4. The pair reported is B's 2 and 5, because row 2 comes
    // before row 3, even though C's second row 4 comes before 5. The second row named is the next
    // repeat, 5, not 6.
    NamePLU(2, "B");
    NamePLU(3, "C");
    NamePLU(4, "C");
    NamePLU(5, "B");
    NamePLU(6, "B");
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 10), erFailed);
    EXPECT_EQ(Sim.Prompter.Shown, QStringList({"info:PLU name repeat: No. 2 and No. 5"}));
}

TEST_F(Download, EachRefusalSendsNothingAndShowsItsTextAlone)
{
    Dept.SetCell(1, 1, "DAIRY");
    Dept.SetCell(3, 1, "0");  // would fail the tax check: the refusals come first
    NamePLU(1, "MILK");
    struct Case {
        bool pending;
        int reportState;
        const char *text;
    };
    // A pending changes report refuses the download whatever the report state. Without a pending
    // report, state 1 brings the other text.
    const Case cases[] = {
        {true, 0, "Please print changes report!"},
        {true, 1, "Please print changes report!"},
        {false, 1, "ECR report don't clear!"},
    };
    // Each refusal is tried for every table kind: no read or write of any table happens, the only
    // error is the refusal's text, and the session ends with four goodbyes of code 1 and a closed
    // port.
    for (const Case &c : cases)
        for (TItemKind kind : {ikPLU, ikDepartment, ikRecycling, ikParameters}) {
            Sim.Reg.Status.ChangesReportPending = c.pending;
            Sim.Reg.Status.ReportState = c.reportState;
            EXPECT_EQ(Run(Kinds({kind})), erFailed) << c.text << " " << kind;
            EXPECT_EQ(Writes(), 0) << c.text << " " << kind;
            EXPECT_EQ(Frames(14, 3).size() + Frames(14, 6).size(), 0) << c.text << " " << kind;
            EXPECT_EQ(Sink.Errors(), QStringList({c.text})) << kind;
            EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1})) << kind;
            EXPECT_TRUE(Sim.Prompter.Shown.isEmpty()) << kind;
            EXPECT_FALSE(Sim.Port->IsOpen());
        }
}

TEST_F(Download, DepartmentTaxesAreCheckedAgainstTheRegistersRates)
{
    // The register uses VAT A..D and I (tax-free); E..H are marked 99.99.
    Dept.SetCell(1, 1, "DAIRY");
    // Tax 4 is VAT D and tax 9 is I; both pass.
    Dept.SetCell(3, 1, "4");
    Dept.SetCell(1, 2, "BREAD");  // empty tax cell: skipped
    Dept.SetCell(1, 3, "MEAT");
    Dept.SetCell(3, 3, "9");
    Dept.SetCell(3, 6, "0");  // no name: skipped
    EXPECT_EQ(Run(Kinds({ikDepartment})), erDone);
    EXPECT_TRUE(Sim.Prompter.Shown.isEmpty());

    struct Case {
        const char *tax;
        const char *message;
    };
    // 0 is below the range, 5 is VAT E, which is marked unused, and 10 and 12 are above the range.
    const Case cases[] = {
        {"0", "info:Invalid tax: 0 at No.3"},
        {"5", "info:Invalid tax: 5 at No.3"},
        {"10", "info:Invalid tax: 10 at No.3"},
        {"12", "info:Invalid tax: 12 at No.3"},
    };
    for (const Case &c : cases) {
        Dept.SetCell(3, 3, QString::fromLatin1(c.tax));
        EXPECT_EQ(Run(Kinds({ikDepartment})), erFailed) << c.tax;
        EXPECT_EQ(Sim.Prompter.Shown, QStringList({QString::fromLatin1(c.message)}));
        EXPECT_EQ(Sink.Errors(), QStringList({"Invalid tax"}));
        EXPECT_TRUE(InputError);
        EXPECT_EQ(Fault.Kind, ikDepartment);
        EXPECT_EQ(Fault.Row, 3);
        // the status was read before: the rates in use are the register's
        EXPECT_EQ(Frames(0, 0).size(), 1);
        EXPECT_EQ(Frames(14, 6).size() + Frames(14, 7).size(), 0);
        EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1}));
    }

    // once the register takes VAT E, tax 5 passes
    Sim.Reg.Status.VatRates[4] = 1200;
    Dept.SetCell(3, 3, "5");
    EXPECT_EQ(Run(Kinds({ikDepartment})), erDone);
}

TEST_F(Download, CellsTheRecordCannotTakeAreRefusedBeforeConnecting)
{
    // cells as an item file may hold them: each is named, nothing is sent
    struct Case {
        TItemKind kind;
        int col, row;
        QString text;
        const char *line;  // the message's line for it
    };
    // Each case places one bad cell: a control character, non-numeric text, a department beyond
    // 255, a barcode too long, a negative or non-numeric tax, an empty limitation, and a price
    // beyond double range.
    const Case cases[] = {
        {ikPLU, 1, 2, QStringLiteral("TEA\x00\bX"), "PLU 2, Name: \"TEA\\x00\\x08X\" - holds a control character"},
        {ikPLU, 3, 3, QStringLiteral("abc"), "PLU 3, Unit price: \"abc\""},
        {ikPLU, 2, 4, QStringLiteral("256"), "PLU 4, Department: \"256\""},
        {ikPLU, 4, 5, QStringLiteral("12345678901234567890123"), "PLU 5, Barcode:"},
        {ikDepartment, 3, 2, QStringLiteral("x"), "Department 2, Tax: \"x\""},
        {ikDepartment, 3, 3, QStringLiteral("-1"), "Department 3, Tax: \"-1\""},
        {ikDepartment, 2, 4, QString(), "Department 4, Limitation: \"\" - empty"},
        {ikRecycling, 1, 7, QStringLiteral("1e400"), "Recycling 7, Package price: \"1e400\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ResetTable(PLU);
        ResetTable(Dept);
        // All three tables are cleared for each case, so only the one bad cell is in play. A PLU
        // or department row also gets a name so it is not skipped as empty.
        Recy = {};
        if (c.kind == ikRecycling) {
            Recy[size_t(c.row - 1)].PkgPrice = c.text;
        } else {
            TItemTableModel &grid = c.kind == ikPLU ? PLU : Dept;
            grid.SetCell(1, c.row, QStringLiteral("NAMED"));
            grid.SetCell(c.col, c.row, c.text);
        }
        EXPECT_EQ(Run(Kinds({c.kind}), 1, 10), erFailed);
        ASSERT_EQ(Sim.Prompter.Shown.size(), 1);
        // The message starts with "Nothing was sent" and names the cell with its row and column
        // title. The fault points at that row.
        EXPECT_TRUE(Sim.Prompter.Shown[0].startsWith("error:Nothing was sent")) << Sim.Prompter.Shown[0].toStdString();
        EXPECT_THAT(Sim.Prompter.Shown[0], ContainsText(QString::fromUtf8(c.line)));
        EXPECT_TRUE(InputError);
        EXPECT_EQ(Fault.Kind, c.kind);
        EXPECT_EQ(Fault.Row, c.row);
        EXPECT_TRUE(Sim.Filter.Sent.isEmpty());  // not even a hello
        // the preview refuses them as well
        TDownloadOptions preview;
        preview.Preview = true;
        EXPECT_EQ(Run(Kinds({c.kind}), 1, 10, preview), erFailed);
        EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
    }
    // a value the user could not type but the record holds goes through
    ResetTable(Dept);
    Dept.SetCell(1, 1, QStringLiteral("DAIRY"));
    // Limitation 200 goes through.
    Dept.SetCell(2, 1, QStringLiteral("200"));
    EXPECT_EQ(Run(Kinds({ikDepartment})), erDone);
}

TEST_F(Download, ManyRefusedCellsListTheFirstTwentyAndCountTheRest)
{
    // Every name starts with a tab, so all 25 rows are refused.
    for (int row = 1; row <= 25; ++row)
        PLU.SetCell(1, row, QStringLiteral("\t%1").arg(row));
    TDownloadOptions options;
    options.SourceFile = Dir.File(QStringLiteral("shop.PLU"));
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 3000, options), erFailed);
    ASSERT_EQ(Sim.Prompter.Shown.size(), 1);
    const QStringList lines = Sim.Prompter.Shown[0].split(QLatin1Char('\n'));
    // One heading line, then 20 fault lines, then a count line: 22 lines, and 25 - 20 = 5 more.
    // With SourceFile set, a fault is named by the file's base name, line and column instead of
    // the record number.
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[1], QStringLiteral("shop.PLU, line 1, column 1 (Name): \"\\x091\" - holds a control character"));
    EXPECT_TRUE(lines[20].startsWith(QStringLiteral("shop.PLU, line 20, ")));
    EXPECT_EQ(lines[21], QStringLiteral("... and 5 more"));
    EXPECT_TRUE(Sim.Filter.Sent.isEmpty());
}

TEST_F(Download, StockModeWritesWholeBlocksOfEightWithoutChangeTexts)
{
    // In stock mode the PLUs are neither read back (14/3) nor sent as change blocks (14/5). They
    // go to address 8 in 31-byte entries, at most 8 per block.
    Sim.Reg.Status.StockMode = true;
    for (int no = 101; no <= 120; ++no) {
        NamePLU(no, QStringLiteral("NAIL %1").arg(no));
        PLU.SetCell(6, no, "12.5");
    }
    ASSERT_EQ(Run(Kinds({ikPLU}), 101, 120), erDone);
    EXPECT_EQ(Frames(14, 3).size(), 0);
    EXPECT_EQ(Frames(14, 5).size(), 0);
    const auto writes = Frames(14, 8);
    // 20 PLUs make blocks of 8, 8 and 4.
    ASSERT_EQ(writes.size(), 3);
    EXPECT_EQ(Data(writes[0], 0), 8);
    EXPECT_EQ(Data(writes[1], 0), 8);
    EXPECT_EQ(Data(writes[2], 0), 4);
    // Entry 3 of the last block starts at data byte 1 + 31 * 3 and holds PLU 120, index 119 =
    // 0x77. The four empty entry slots after it, 4 * 31 = 124 bytes, are zero.
    EXPECT_EQ(HexBytes(DataBytes(writes[2], 1 + 31 * 3, 2)), "77 00");  // PLU 120
    EXPECT_EQ(DataBytes(writes[2], 1 + 31 * 4, 124), QByteArray(124, '\0'));
    EXPECT_TRUE(Sim.Reg.Changes.isEmpty());
    // the stock field: 12.500 as 8-digit BCD of thousandths
    EXPECT_EQ(HexBytes(Sim.Reg.PLU(110).mid(25, 4)), "00 01 25 00");
    // Stock mode records no change texts, and its goodbye code is 3, not the 2 that change blocks
    // bring.
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({3}));
    EXPECT_EQ(Sink.Margin(), 3);

    // unchanged rows are written again
    EXPECT_EQ(Run(Kinds({ikPLU}), 101, 120), erDone);
    // Stock mode writes rows again without comparing them, so the unchanged run sends the same
    // three blocks.
    EXPECT_EQ(Frames(14, 8).size(), 3);
}

TEST_F(Download, FailedBlockFailsTheStepAndEarlierBlocksStayWritten)
{
    for (int no = 1; no <= 6; ++no)
        NamePLU(no, QStringLiteral("ITEM %1").arg(no));
    // the first block (PLUs 1 and 2) gets through, every later one is lost
    Sim.Filter.Drop = [](const TLinkPayload &p) { return p[0] == 14 && Address(p) == 5 && Data(p, 1) != 0; };
    EXPECT_EQ(Run(Kinds({ikPLU}), 1, 6), erFailed);
    // the read-back and the first block were answered
    EXPECT_EQ(Sink.Errors(), QStringList({"Download PLU...Error!\n  The register stopped answering after block 2 of this step."}));
    // The second block is tried 7 times and then the step fails, so the third block is never sent.
    // PLUs 1 and 2 stay in the register and 3 stays empty.
    EXPECT_EQ(Frames(14, 5).size(), 1 + 7);  // the second block and its six retries
    EXPECT_EQ(Sim.Reg.PLU(1).left(12), QByteArray("ITEM 1      "));
    EXPECT_EQ(Sim.Reg.PLU(2).left(12), QByteArray("ITEM 2      "));
    EXPECT_EQ(Sim.Reg.PLU(3).left(12), QByteArray(12, '\0'));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({1, 1, 1, 1}));
    EXPECT_FALSE(Sim.Port->IsOpen());
}

TEST_F(Download, ChangeRecordTextsAreTheRegistersPrintout)
{
    // PLU 7 in the register: "MLEKO 2%", department 1, 2.49, barcode
    // 5900512, flag 0.
    Sim.Reg.SetPLU(7, QByteArray("MLEKO 2%    ") + FromHex("01 00 00 02 49 00 00 00 05 90 05 12 00")
                          + QByteArray(38 - 25, '\0'));
    // The name, department, price and flag change while the barcode stays. The change text gives
    // the record number, a counter, and the old and the new record line.
    PLU.SetRow(7, {"MLEKO 3.2%", "2", "2.99", "5900512", "1", "0.000", "0.000", "0.00"});
    ASSERT_EQ(Run(Kinds({ikPLU}), 7, 7), erDone);
    ASSERT_EQ(Sim.Reg.Changes.size(), 1);
    EXPECT_EQ(Sim.Reg.Changes[0].Kind, "PLU");
    EXPECT_EQ(Sim.Reg.Changes[0].No, 7);
    EXPECT_EQ(Sim.Reg.Changes[0].Text, QByteArray("PC0007---ZMIANA---0001--"
                                                  "MLEKO 2%    0     2.49 10000005900512"
                                                  "MLEKO 3.2%  1     2.99 20000005900512"));
    // The register's record now holds the new name, department 2, price 2.99 and flag 1, with the
    // barcode as before.
    EXPECT_EQ(HexBytes(Sim.Reg.PLU(7).left(25)),
              HexBytes(QByteArray("MLEKO 3.2%  ") + FromHex("02 00 00 02 99 00 00 00 05 90 05 12 01")));

    // Department 3 "NABIAL", VAT A, price 0 in the register; the PC sets the
    // price 1.50: the VAT index stays, the counter is 1.
    Sim.Reg.SetDepartment(3, QByteArray("NABIAL      ") + FromHex("00 01 00 00 00 00 00") + QByteArray(9, '\0'));
    Dept.SetRow(3, {"NABIAL", "0", "1", "0", "1.50"});
    // Department 5 "CHEMIA" moves from VAT A to VAT B; the register counts
    // 4 tax changes of it so far: the counter is 5.
    Sim.Reg.SetDepartment(5, QByteArray("CHEMIA      ") + FromHex("00 01 00 00 00 02 00") + QByteArray(9, '\0'));
    // The counts are indexed by department number minus one, so index 4 is department 5.
    Sim.Reg.Status.TaxChangeCount[4] = 4;
    Dept.SetRow(5, {"CHEMIA", "0", "2", "0", "2.00"});
    Sim.Reg.Changes.clear();
    ASSERT_EQ(Run(Kinds({ikDepartment})), erDone);
    const QByteArray spaces11(11, ' '), spaces12(12, ' ');
    ASSERT_EQ(Sim.Reg.Changes.size(), 2);
    EXPECT_EQ(Sim.Reg.Changes[0].No, 3);
    // Department 3 keeps VAT A, so its counter is 1. Department 5 changes VAT, so its counter is
    // one more than the register's count of 4, which gives 5.
    EXPECT_EQ(Sim.Reg.Changes[0].Counter, 1);
    EXPECT_EQ(Sim.Reg.Changes[0].Text, QByteArray("GRUPA 3--ZMIANA---0001--") + "NABIAL      " + spaces12
                                           + "     0.00 0A0" + spaces11 + "NABIAL      " + spaces12
                                           + "     1.50 0A0" + spaces11);
    EXPECT_EQ(Sim.Reg.Changes[1].No, 5);
    EXPECT_EQ(Sim.Reg.Changes[1].Counter, 5);
    EXPECT_EQ(Sim.Reg.Changes[1].Text, QByteArray("GRUPA 5--ZMIANA---0005--") + "CHEMIA      " + spaces12
                                           + "     2.00 0A0" + spaces11 + "CHEMIA      " + spaces12
                                           + "     2.00 0B0" + spaces11);
    const auto writes = Frames(14, 7);
    ASSERT_EQ(writes.size(), 2);
    // The second department write (department 5) carries the counter 5 at data bytes 141 and 217,
    // low byte first. The register's count for department 5 becomes 5.
    EXPECT_EQ(HexBytes(DataBytes(writes[1], 141, 2)), "05 00");
    EXPECT_EQ(HexBytes(DataBytes(writes[1], 217, 2)), "05 00");
    EXPECT_EQ(Sim.Reg.Status.TaxChangeCount[4], 5);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({2}));
    EXPECT_EQ(Sink.Margin(), 8);
}

TEST_F(Download, RecyclingIsWrittenWholeInFiveChunks)
{
    // Entry 0 is meant for register slot 7 and entry 1 for slot 50. The price "-1" is accepted and
    // stored as written, and slot 1 stays empty.
    Recy[0].PLUNo = "7";
    Recy[0].PkgPrice = "0.50";
    Recy[0].BCode = "5900001";
    Recy[1].PLUNo = "50";
    Recy[1].PkgPrice = "-1";
    Recy[1].BCode = "12";
    EXPECT_EQ(Run(Kinds({ikRecycling})), erDone);
    // The table always goes out as five chunks on command 4, one per address 0 to 4.
    ASSERT_EQ(Writes(), 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(Frames(4, c).size(), 1) << c;
    EXPECT_EQ(HexBytes(Sim.Reg.Recycling(7).mid(12, 11)), "00 00 00 05 90 00 01 00 00 00 50");
    EXPECT_EQ(HexBytes(Sim.Reg.Recycling(50).mid(12, 11)), "00 00 00 00 00 00 12 ff 00 00 00");
    EXPECT_EQ(Sim.Reg.Recycling(1).left(23), QByteArray(23, '\0'));
    // Recycling alone ends with goodbye code 0.
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_EQ(Sink.Margin(), 5);
    EXPECT_EQ(Sink.Progress(), 5);
}

TEST_F(Download, RegisterHoldsWhatWasSent)
{
    // Every VAT rate is set to a value in use, so the sample departments pass the tax check
    // whatever rate they use.
    Sim.Reg.Status.VatRates = {2300, 800, 500, 0, 1200, 700, 600, 100};  // every VAT in use
    FillSampleData(PLU, Dept);
    Recy = RecyTable;
    ASSERT_EQ(Run(Kinds({ikPLU}), 1, 3000), erDone);
    ASSERT_EQ(Run(Kinds({ikDepartment})), erDone);
    ASSERT_EQ(Run(Kinds({ikRecycling})), erDone);
    for (int no : {1, 2, 777, 2999, 3000}) {
        const TPLURec rec = DecodePLU(reinterpret_cast<const quint8 *>(Sim.Reg.PLU(no).constData()), no, false);
        // Each record is decoded from the register's bytes and the first five text columns must
        // match the grid row.
        EXPECT_EQ(PLURecToTexts(rec, 2, PLU.Codec()).mid(0, 5), PLU.Row(no).mid(0, 5)) << no;
    }
    for (int d = 1; d <= 8; ++d) {
        const TDeptRec rec = DecodeDept(reinterpret_cast<const quint8 *>(Sim.Reg.Department(d).constData()), d);
        EXPECT_EQ(DeptRecToTexts(rec, 2, Dept.Codec()).mid(0, 5), Dept.Row(d).mid(0, 5)) << d;
    }
    QByteArray memory;
    for (int s = 1; s <= 50; ++s)
        memory += Sim.Reg.Recycling(s);
    TRecyTable back{};
    DecodeRecyMemory(memory, back, 2, Dir.Context.Codec);
    for (int s = 0; s < 50; ++s) {
        EXPECT_EQ(back[s].BCode, Recy[s].BCode) << s;
        EXPECT_EQ(back[s].PkgPrice, Recy[s].PkgPrice) << s;
    }
    // Each PLU and each department written leaves a change record; recycling leaves none.
    EXPECT_EQ(Sim.Reg.Changes.size(), 3000 + 8);
}

TEST_F(Download, ParametersAreBuiltFromTheSettingsFile)
{
    // The file has CRLF line endings and holds only a few keys.
    Dir.Write("SYSTEM.CFG", "[Default]\r\nHeader1=SKLEP\r\n-% rate=05.00\r\nTax-free=2\r\nVAT1=23.00\r\n");
    EXPECT_EQ(Run(Kinds({ikParameters})), erDone);
    const auto writes = Frames(1, 0);
    ASSERT_EQ(writes.size(), 1);
    // Every byte the file does not set stays zero in the 256-byte parameter block.
    QByteArray expected(256, '\0');
    expected.replace(0, 2, FromHex("05 00"));
    expected.replace(5, 5, "SKLEP");
    expected[175] = 1;
    expected[177] = 3;
    expected.replace(178, 2, FromHex("23 00"));
    EXPECT_EQ(HexBytes(Sim.Reg.Parameters), HexBytes(expected));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...", "Download parameters...",
                                       "Disconnect..."}));
}

// The preview, the backup and the verification: the preview names exactly
// the records the download then writes and writes nothing itself; the
// backup set holds what an upload read before the download, and a backup
// that cannot be written stops the download before its first write; the
// verification finds a record the register stored wrongly.
class DownloadSafety : public Download {
protected:
    void SetUp() override
    {
        Download::SetUp();
        // PLU n is priced n.00, and the departments have empty taxes, which the tax check skips.
        for (int no = 1; no <= 20; ++no)
            PLU.SetRow(no, {QStringLiteral("ITEM %1").arg(no), "1", QStringLiteral("%1.00").arg(no), "0", "0"});
        for (int d = 1; d <= 3; ++d)
            Dept.SetRow(d, {QStringLiteral("DEPT %1").arg(d), "0", "", "0", "0.00"});
        Recy[0] = {"3", "0.50", "123", 0, 0, 0, 0};
    }
    // Defaults to PLUs 1 to 20, the rows SetUp fills.
    TExchangeResult RunKind(TItemKind kind, const TDownloadOptions &options, qint32 from = 1, qint32 to = 20)
    {
        return Run(Kinds({kind}), from, to, options);
    }
    static TDownloadOptions Preview()
    {
        TDownloadOptions o;
        o.Preview = true;
        return o;
    }
    // The PLU numbers the host wrote in change blocks (14, 5).
    QSet<int> WrittenPLUs() const
    {
        // Each change block has its count at payload byte 3 and 125-byte entries from byte 4, each
        // starting with a zero-based index, low byte first. Bytes 29 00 give PLU 42.
        QSet<int> nos;
        for (const TLinkPayload &p : Frames(14, 5))
            for (int k = 0; k < p[3]; ++k)
                nos << (p[4 + 125 * k] | p[5 + 125 * k] << 8) + 1;
        return nos;
    }
    static QSet<int> Items(const TChangeList &list)
    {
        QSet<int> nos;
        for (const TFieldChange &c : list.Changes)
            nos << c.No;
        return nos;
    }
};

} // namespace

TEST_F(DownloadSafety, PreviewNamesExactlyWhatTheDownloadWrites)
{
    // The first run fills the register so that the preview below can compare against it.
    ASSERT_EQ(RunKind(ikPLU, {}), erDone);  // the register holds PLUs 1..20
    PLU.SetCell(3, 4, "4.50");
    PLU.SetCell(1, 9, "NINE");
    PLU.SetCell(5, 17, "1");

    // The preview connects, reads the PLUs and leaves with goodbye code 0. No download line
    // appears and nothing is written.
    ASSERT_EQ(RunKind(ikPLU, Preview()), erDone);
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({0}));
    EXPECT_EQ(Sink.Lines, QStringList({"Connect...", "Check ecr status...", "Upload PLU...", "Disconnect..."}));
    EXPECT_EQ(Changes.Changes, QList<TFieldChange>({{ikPLU, 4, "Unit price", "4.00", "4.50"},
                                                    {ikPLU, 9, "Name", "ITEM 9", "NINE"},
                                                    {ikPLU, 17, "Flag", "0", "1"}}));
    // Three of the 20 PLUs changed, so 17 are unchanged.
    EXPECT_EQ(Changes.UnchangedItems, 17);
    const TChangeList preview = Changes;

    ASSERT_EQ(RunKind(ikPLU, {}), erDone);
    // The download writes exactly the PLUs the preview named.
    EXPECT_EQ(WrittenPLUs(), Items(preview));
    EXPECT_EQ(Changes.Changes, preview.Changes);  // the download's own list
    ASSERT_EQ(RunKind(ikPLU, Preview()), erDone);
    EXPECT_TRUE(Changes.IsEmpty());
    EXPECT_EQ(Changes.UnchangedItems, 20);
}

TEST_F(DownloadSafety, PreviewOfEachTableThenNothingLeft)
{
    for (TItemKind kind : {ikDepartment, ikRecycling}) {
        // The register starts without these tables, so the first preview finds changes. Once the
        // table has been written, a second preview finds none.
        ASSERT_EQ(RunKind(kind, Preview()), erDone) << kind;
        EXPECT_EQ(Writes(), 0) << kind;
        EXPECT_FALSE(Changes.IsEmpty()) << kind;
        ASSERT_EQ(RunKind(kind, {}), erDone) << kind;
        ASSERT_EQ(RunKind(kind, Preview()), erDone) << kind;
        EXPECT_TRUE(Changes.IsEmpty()) << kind << Changes.Table().toStdString();
    }
    EXPECT_EQ(Items(Changes), QSet<int>());
}

TEST_F(DownloadSafety, BackupHoldsWhatTheRegisterHadBefore)
{
    // The register holds PLUs 1 to 20 with their SetUp prices.
    ASSERT_EQ(RunKind(ikPLU, {}, 1, 20), erDone);
    // what an upload reads before the next download
    TItemTableModel before(igPLU);
    ResetTable(before);
    TItemTableModel dept(igDepartment);
    TRecyTable recy{};
    TExchange upload(*Sim.Link, Sink, UploadPlan);
    TItemKinds pluOnly;
    pluOnly.Include(ikPLU);
    // The upload reads only PLUs 5 to 12 into before, which is the state the backup must record.
    AddUploadSteps(upload, pluOnly, 5, 12, {before, dept, recy});
    ASSERT_EQ(upload.Run(), erDone);

    for (int no = 5; no <= 12; ++no)
        PLU.SetCell(3, no, "9.99");
    TDownloadOptions options;
    options.Backup = true;
    options.BackupTime = QDateTime(QDate(2026, 12, 12), QTime(18, 30, 0));
    // A fixed backup time makes the file name predictable: Backup/20261212_183000 plus the table's
    // extension.
    ASSERT_EQ(RunKind(ikPLU, options, 5, 12), erDone);
    EXPECT_EQ(BackupPath, Dir.File("Backup/20261212_183000.PLU"));

    TItemTableModel backup(igPLU), backupDept(igDepartment);
    const auto savedRecy = RecyTable;
    LoadTables(backup, backupDept, BackupPath);
    for (int no = 5; no <= 12; ++no)
        EXPECT_EQ(backup.Row(no).mid(0, 5), before.Row(no).mid(0, 5)) << no;  // line k is PLU k
    // The backup holds the old price 5.00 of PLU 5, not the new 9.99.
    EXPECT_EQ(backup.Cell(3, 5), "5.00");
    // only the table downloaded is written: no empty companions
    EXPECT_FALSE(QFile::exists(Dir.File("Backup/20261212_183000.DEP")));
    EXPECT_FALSE(QFile::exists(Dir.File("Backup/20261212_183000.RCY")));
    // RecyTable is put back after LoadTables, so whatever the load leaves in it does not reach
    // later steps.
    RecyTable = savedRecy;

    // the same second again: a new name, the first set stays
    ASSERT_EQ(RunKind(ikPLU, options, 5, 12), erDone);
    // A second backup in the same second gets the suffix _2, and the first file keeps the old
    // prices.
    EXPECT_EQ(BackupPath, Dir.File("Backup/20261212_183000_2.PLU"));
    EXPECT_THAT(Dir.Read("Backup/20261212_183000.PLU"), ContainsText("5.00"));
    EXPECT_THAT(Dir.Read("Backup/20261212_183000_2.PLU"), ContainsText("9.99"));
}

TEST_F(DownloadSafety, BackupOfDepartmentsAndRecyclingKeepsTheirLines)
{
    TDownloadOptions options;
    options.Backup = true;
    ASSERT_EQ(RunKind(ikDepartment, {}), erDone);
    Dept.SetCell(1, 2, "BAKERY");
    ASSERT_EQ(RunKind(ikDepartment, options), erDone);
    // the backup named is the file that holds the departments, alone
    ASSERT_TRUE(BackupPath.endsWith(".DEP")) << BackupPath.toStdString();
    const QString stem = Dir.File("Backup/" + QFileInfo(BackupPath).completeBaseName());
    EXPECT_FALSE(QFile::exists(stem + ".PLU"));
    EXPECT_FALSE(QFile::exists(stem + ".RCY"));
    const QList<QByteArray> lines = Dir.Read("Backup/" + QFileInfo(BackupPath).fileName()).split('\n');
    // The file holds one line per department 1 to 8, each ending in a newline, so the split also
    // yields an empty ninth piece. Department 8 has no name, so its line starts with a tab.
    ASSERT_EQ(lines.size(), 9);  // 8 lines, each ended
    EXPECT_TRUE(lines[1].startsWith("DEPT 2\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[7].startsWith("\t")) << lines[7].toStdString();

    ASSERT_EQ(RunKind(ikRecycling, {}), erDone);
    Recy[0].PkgPrice = "0.75";
    ASSERT_EQ(RunKind(ikRecycling, options), erDone);
    ASSERT_TRUE(BackupPath.endsWith(".RCY")) << BackupPath.toStdString();
    EXPECT_FALSE(QFile::exists(Dir.File("Backup/" + QFileInfo(BackupPath).completeBaseName() + ".PLU")));
    EXPECT_FALSE(QFile::exists(Dir.File("Backup/" + QFileInfo(BackupPath).completeBaseName() + ".DEP")));
    const QList<QByteArray> recy = Dir.Read("Backup/" + QFileInfo(BackupPath).fileName()).split('\n');
    // One line per register slot, 50 in all. Entry 0 is meant for slot 3, so the old price 0.50 is
    // on line index 2.
    ASSERT_EQ(recy.size(), 51);
    EXPECT_TRUE(recy[2].startsWith("3\t0.50\t123\t")) << recy[2].toStdString();
}

TEST_F(DownloadSafety, UnwritableBackupStopsBeforeTheFirstWrite)
{
    TDownloadOptions options;
    options.Backup = true;
    // While full is in scope, every file write step fails, so the backup can never be written.
    const TWriteFaultScope full([](TWriteStep step, const QString &) { return step == wsWrite; });
    for (TItemKind kind : {ikPLU, ikDepartment, ikRecycling}) {
        EXPECT_EQ(RunKind(kind, options), erFailed) << kind;
        EXPECT_EQ(Writes(), 0) << kind;
        // No backup path is reported, the single error starts with the backup failure text and
        // mentions the Backup folder, and nothing has reached the register.
        EXPECT_EQ(BackupPath, "") << kind;
        ASSERT_EQ(Sink.Errors().size(), 1) << kind;
        EXPECT_TRUE(Sink.Errors()[0].startsWith(BackupFailedText)) << Sink.Errors()[0].toStdString();
        EXPECT_THAT(Sink.Errors()[0], ContainsText("Backup"));
    }
    EXPECT_EQ(Sim.Reg.PLU(1).left(6), QByteArray(6, '\0'));  // nothing reached the register
}

TEST_F(DownloadSafety, BackupSwitchInSettings)
{
    // Backup is on without a settings file; Backup=0 under [Download] turns it off.
    EXPECT_TRUE(BackupEnabled(Dir.Context));
    Dir.Write("SYSTEM.CFG", "[Download]\r\nBackup=0\r\n");
    EXPECT_FALSE(BackupEnabled(Dir.Context));
}

TEST_F(DownloadSafety, VerifyFindsTheRecordTheRegisterStoredWrongly)
{
    TDownloadOptions options;
    options.Verify = true;
    // On a clean run, verification finds all 20 PLUs equal. It runs as its own step just before
    // the disconnect.
    ASSERT_EQ(RunKind(ikPLU, options), erDone);
    EXPECT_TRUE(Verified);
    EXPECT_TRUE(Differences.IsEmpty());
    EXPECT_EQ(Differences.UnchangedItems, 20);
    EXPECT_EQ(Sink.Lines.mid(Sink.Lines.size() - 2), QStringList({"Verify PLU...", "Disconnect..."}));

    for (int no = 1; no <= 20; ++no)
        PLU.SetCell(3, no, "0.10");
    Sim.Line.Faults.CorruptWrite = 22;  // the second record of this download
    ASSERT_EQ(RunKind(ikPLU, options), erDone);
    EXPECT_TRUE(Verified);
    // The single difference shows PLU 2's flag as the register stored it, 1, against 0 in the
    // table. The goodbye still has code 2, because the records were written.
    EXPECT_EQ(Differences.Changes, QList<TFieldChange>({{ikPLU, 2, "Flag", "1", "0"}}));
    EXPECT_EQ(Sim.Filter.GoodbyeCodes(), QList<int>({2}));  // the records were written

    // Departments and recycling write and verify with no difference.
    for (TItemKind kind : {ikDepartment, ikRecycling}) {
        ASSERT_EQ(RunKind(kind, options), erDone) << kind;
        EXPECT_TRUE(Verified) << kind;
        EXPECT_TRUE(Differences.IsEmpty()) << kind << Differences.Table().toStdString();
    }
}
