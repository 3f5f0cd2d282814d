// The tables the program holds, exported to CSV and imported back, give the
// same item files byte for byte: the sample data, an upload from a register
// whose records carry bytes the grid would not take (flag 2, department 200,
// counters beyond the grid's columns) and an upload in stock mode. Values a
// user could not type come back with a note; a file with a truly bad cell
// changes nothing.
#include "base/errors.h"
#include "base/languagefile.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "images/codecs.h"
#include "images/deptrec.h"
#include "images/plurec.h"
#include "images/recyimage.h"
#include "items/itemfiles.h"
#include "sheets/itemsheets.h"
#include "transfer/upload.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int Decimals = 2;

// A PLU record as the register answers it (read form).
struct TWirePLU {
    QByteArray Name;  // 8-bit bytes, padded with spaces
    quint8 Department = 1;
    qint64 Price = 0;  // units; -1: the negative price marker
    qint64 Barcode = 0;
    quint8 Flag = 0;
    QByteArray Stock;  // 4 raw bytes in stock mode
    qint64 Quantity = 0;  // thousandths
    qint64 Total = 0;     // units, 10 digits
};

QByteArray PLUAnswer(const QList<TWirePLU> &records, bool stock)
{
    QByteArray answer;
    for (const TWirePLU &r : records) {
        QByteArray rec(PLUReadSize(stock), '\0');
        auto *p = reinterpret_cast<quint8 *>(rec.data());
        const QByteArray name = r.Name.leftJustified(12, ' ');
        std::copy(name.begin(), name.end(), p);
        p[12] = r.Department;
        if (r.Price < 0)
            p[13] = 0xFF;
        else
            PutBcd(p + 13, 8, r.Price);
        PutBcd(p + 17, 13, r.Barcode);
        p[24] = r.Flag;
        int at = 25;
        if (stock) {
            std::copy(r.Stock.begin(), r.Stock.end(), p + at);
            at += 4;
        }
        PutBcd(p + at, 8, r.Quantity);
        PutBcd(p + at + 4, 10, r.Total);
        answer += rec;
    }
    return answer;
}

// Upload of PLUs 1.. from answer bytes, as the upload puts them in the grid.
void UploadPLUs(TItemTableModel &plu, const QList<TWirePLU> &records, bool stock)
{
    const QByteArray answer = PLUAnswer(records, stock);
    PLUAnswerToGrid(reinterpret_cast<const quint8 *>(answer.constData()), 1, int(records.size()), plu, Decimals,
                    stock);
}

// Departments 1.. from read-form records: name, limitation, tax, flag, price,
// quantity (thousandths), total.
void UploadDepartments(TItemTableModel &dept)
{
    struct TWireDept {
        QByteArray Name;
        quint8 Limitation, Tax, Flag;
        qint64 Price, Quantity, Total;
    };
    const TWireDept wire[] = {
        {"Pieczywo", 9, 0, 2, 250, 1234567, 9999999999LL},  // bytes the grid does not take
        {"Nabia\xB3", 3, 10, 0, 99999999, 0, 3000000000LL},  // no tax; a total past 32 bits wraps
        {"Alkohol", 1, 200, 1, 0, 99999999, 0},
    };
    std::vector<QStringList> rows;
    for (int d = 1; d <= DeptmentCount; ++d) {
        quint8 rec[DeptReadSize] = {};
        if (d <= 3) {
            const TWireDept &w = wire[d - 1];
            const QByteArray name = w.Name.leftJustified(12, ' ');
            std::copy(name.begin(), name.end(), rec);
            rec[12] = w.Limitation;
            rec[13] = w.Tax;
            rec[14] = w.Flag;
            PutBcd(rec + 15, 8, w.Price);
            PutBcd(rec + 19, 8, w.Quantity);
            PutBcd(rec + 23, 10, w.Total);
        }
        rows.push_back(DeptRecToTexts(DecodeDept(rec, d), Decimals, dept.Codec()));
    }
    dept.SetRows(1, rows);
}

// The recycling memory: entry 1 with the largest price and counters.
void UploadRecycling(const TTextCodec &codec)
{
    QByteArray memory(RecyMemorySize, '\0');
    auto *e = reinterpret_cast<quint8 *>(memory.data());
    PutBcd(e + 12, 13, 5901234123457LL);
    PutBcd(e + 19, 8, 99999999);
    PutBcd(e + 23, 4, 9999);
    PutBcd(e + 25, 4, 9999);
    e += RecyEntrySize;
    PutBcd(e + 12, 13, 17);
    PutBcd(e + 19, 8, 125);
    PutBcd(e + 23, 4, 3);
    DecodeRecyMemory(memory, RecyTable, Decimals, codec);
}

class ItemRoundTripTest : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override
    {
        const TTextCodec codec(QStringLiteral("windows-1250"), QChar(GetParam()));
        plu.SetCodec(codec);
        dept.SetCodec(codec);
        NewTables(plu, dept);
    }
    void TearDown() override
    {
        NewTables(plu, dept);
        TablesModified = false;
    }
    // The three item files of a set, in one list.
    QList<QByteArray> SavedSet(const QString &name)
    {
        SaveTables(plu, dept, dir.File(name + QStringLiteral(".PLU")));
        return {dir.Read(name + QStringLiteral(".PLU")), dir.Read(name + QStringLiteral(".DEP")),
                dir.Read(name + QStringLiteral(".RCY"))};
    }

    TTempProgramDir dir;
    TItemTableModel plu{igPLU};
    TItemTableModel dept{igDepartment};
    TItemTables tables{plu, dept, LanguageFileName(dir.Context)};
};

TEST_P(ItemRoundTripTest, HeldTablesComeBackByteForByte)
{
    struct TCase {
        const char *Name;
        std::function<void(TItemTableModel &, TItemTableModel &)> Fill;
        QString NotedColumn;  // a column some note names
    };
    const TCase cases[] = {
        {"sample data", [](TItemTableModel &p, TItemTableModel &d) { FillSampleData(p, d); },
         QStringLiteral("Barcode")},  // 14 digits from PLU 1000 on
        {"upload with flag 2",
         [](TItemTableModel &p, TItemTableModel &d) {
             UploadPLUs(p,
                        {{"Mas\xB3o 200g", 1, 1299, 5901234123457LL, 2, {}, 1234500, 77512469},
                         {"  Cukier", 200, -1, 0, 255, {}, 99999999, 3000000000LL},
                         {"Woda", 0, 99999999, 9999999999999LL, 1, {}, 0, 9999999999LL},
                         {"", 0, 0, 0, 0, {}, 0, 0}},
                        false);
             UploadDepartments(d);
             UploadRecycling(d.Codec());
         },
         QStringLiteral("Flag")},
        {"stock-mode upload",
         [](TItemTableModel &p, TItemTableModel &) {
             UploadPLUs(p,
                        {{"Minus", 1, 100, 1, 0, QByteArray("\xF9\x99\x99\x99", 4), 1, 1},   // -79999.999
                         {"Zero minus", 2, 100, 2, 0, QByteArray("\x80\x00\x00\x00", 4), 0, 0},
                         {"Past grid", 3, 100, 3, 2, QByteArray("\x7F\x99\x99\x99", 4), 0, 0},
                         {"Plain", 4, 100, 4, 0, QByteArray("\x00\x01\x25\x00", 4), 0, 0}},
                        true);
         },
         QStringLiteral("Stocks")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        NewTables(plu, dept);
        c.Fill(plu, dept);
        const QList<QByteArray> before = SavedSet(QStringLiteral("before"));
        for (TSheetTable t : {stPLU, stDept, stRecy})
            ExportItemCsv(t, tables, dir.File(SheetTableName(t) + QStringLiteral(".csv")));
        NewTables(plu, dept);
        QList<TCellError> notes;
        for (TSheetTable t : {stPLU, stDept, stRecy}) {
            try {
                notes << ImportItemCsv(t, tables, dir.File(SheetTableName(t) + QStringLiteral(".csv"))).Notes;
            } catch (const EImportError &e) {
                ADD_FAILURE() << e.Message().left(600).toStdString();
            }
        }
        EXPECT_EQ(SavedSet(QStringLiteral("after")), before);
        const bool noted = std::any_of(notes.begin(), notes.end(),
                                       [&](const TCellError &n) { return n.Column == c.NotedColumn; });
        EXPECT_TRUE(noted) << CellNoteLines(notes).join(QLatin1Char('\n')).left(600).toStdString();
    }
}

TEST_P(ItemRoundTripTest, UntypableValuesComeWithNotesBadCellsChangeNothing)
{
    const QString price = FormatFixed(1650000, 2, QChar(GetParam()));  // a price past the grid, as a marker byte uploads it
    const QChar sep = GetParam() == ',' ? QLatin1Char(';') : QLatin1Char(',');
    const auto csv = [&](const QList<QStringList> &lines) {
        QByteArray bytes;
        for (const QStringList &fields : lines)
            bytes += fields.join(sep).toUtf8() + "\r\n";
        return bytes;
    };
    const QByteArray good = csv({{"NO.", "Name", "Department", "Unit price", "Barcode", "Flag"},
                                 {"5", "Tea", "200", price, "12345678901234", "2"},
                                 {"6", "", "0", "", "", ""}});
    const TImportedRows rows = ReadItemCsv(stPLU, tables, good, QStringLiteral("in.csv"));
    ApplyImportedRows(tables, rows);
    EXPECT_EQ(plu.Row(5).mid(0, 5), (QStringList{QStringLiteral("Tea"), QStringLiteral("200"), price,
                                                 QStringLiteral("12345678901234"), QStringLiteral("2")}));
    // each value a user could not type is noted; the nameless item 6 is not
    QStringList noted;
    for (const TCellError &n : rows.Notes)
        noted << QStringLiteral("%1:%2").arg(n.Line).arg(n.Column);
    EXPECT_EQ(noted, (QStringList{"2:Department", "2:Unit price", "2:Barcode", "2:Flag"}));
    EXPECT_EQ(plu.Cell(2, 6), QStringLiteral("0"));

    // one truly bad cell among good ones: nothing changes
    const QList<QStringList> before = {plu.Row(5), plu.Row(7)};
    const QByteArray bad = csv({{"NO.", "Name", "Flag"}, {"7", "Coffee", "1"}, {"5", "Tea", "256"}});
    EXPECT_THROW(ReadItemCsv(stPLU, tables, bad, QStringLiteral("in.csv")), EImportError);
    EXPECT_EQ((QList<QStringList>{plu.Row(5), plu.Row(7)}), before);
}

INSTANTIATE_TEST_SUITE_P(Separators, ItemRoundTripTest, ::testing::Values('.', ','));

}  // namespace
