/*
 * Simulates a register's trading. Sell rings up a run of pseudo-random receipts against the PLU,
 * department, recycling and daily records. CloseDay clears the day's counters and moves to the
 * next report number and date. Commands come from typed lines (ParseTradingLine) or from
 * command-line options (TradingOptions), and RunTrading carries out one at a time. Each receipt is
 * staged in a TReceipt and written back only when all of its counter updates fit. The draws depend
 * on the seed, the report number and the receipt number, so the same state and seed give the same
 * receipts.
 */
#include "sim/simtrading.h"

#include "base/errors.h"
#include "sim/simrecords.h"
#include "sim/simregister.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace sim {

namespace {

constexpr int kLastReportNo = 999999;   // 6 digits in the status block
constexpr int kLastYear = 2099;         // the status block keeps two year digits after 20
constexpr int kWeighedFlag = 1;         // PLU flag of goods sold by weight (quantity in kg)
// Quantities are in thousandths: 1000 is one piece or one kilogram.
constexpr int kThousandths = 1000;

const unsigned char *U(const QByteArray &bytes) { return reinterpret_cast<const unsigned char *>(bytes.constData()); }

// Returns an empty optional when the field's bytes do not read as a number.
std::optional<qint64> ReadNumber(const QByteArray &record, const TField &f) { return GetUnits(f, U(record) + f.Offset); }

// Adds delta to a counter; throws when the counter does not read or would
// leave its field.
void Add(QByteArray &record, const TLayout &layout, const char *name, qint64 delta, const QString &what)
{
    const TField &f = FieldOf(layout, name);
    const auto value = ReadNumber(record, f);
    if (!value)
        throw EAppError(QStringLiteral("%1: \"%2\" does not read as digits").arg(what, QString::fromLatin1(name)));
    // The record is changed only through PutUnits. When a later Add in the same receipt throws,
    // the earlier adds stay in the copy, which is why RingUp works on TReceipt copies.
    if (!PutUnits(f, reinterpret_cast<unsigned char *>(record.data()) + f.Offset, *value + delta))
        throw EAppError(QStringLiteral("%1: \"%2\" is full").arg(what, QString::fromLatin1(name)));
}

// Zeroes the field's bytes whatever they held, including digits that do not read.
void Clear(QByteArray &record, const TLayout &layout, const char *name)
{
    const TField &f = FieldOf(layout, name);
    record.replace(f.Offset, f.Size, QByteArray(f.Size, '\0'));
}

// Whether the register sells under VAT index 1..9 (A..I): the tax-free index
// always; the others when their rate slot is in use. The slots skip the
// tax-free index.
bool VatInUse(const TSimStatus &s, int index)
{
    // Example with TaxFreeIndex 3: index 1 checks VatRates[0], index 3 is always in use, index 4
    // checks VatRates[2] and index 9 checks VatRates[7]. 9999 marks a slot as unused. With
    // TaxFreeIndex 0, index 1 gives slot 0 and counts as in use.
    if (index < 1 || index > 9)
        return false;
    if (index == s.TaxFreeIndex)
        return true;
    const int slot = index < s.TaxFreeIndex ? index : index - 1;
    return slot < 1 || s.VatRates[std::size_t(slot - 1)] != 9999;
}

// The daily block's VAT group of a VAT index: A..H are groups 1..8, the
// ninth index (I) is group 0.
int GroupOf(int vatIndex) { return vatIndex <= 8 ? vatIndex : 0; }

// kGroupTotal is indexed by GroupOf's result, 0..8; the clerk arrays by clerk 0..3 (A..D).
const char *const kGroupTotal[9] = {"groupTotal0", "groupTotal1", "groupTotal2", "groupTotal3", "groupTotal4",
                                     "groupTotal5", "groupTotal6", "groupTotal7", "groupTotal8"};
const char *const kClerkCount[4] = {"clerkACount", "clerkBCount", "clerkCCount", "clerkDCount"};
const char *const kClerkAmount[4] = {"clerkAAmount", "clerkBAmount", "clerkCAmount", "clerkDAmount"};

// A small generator of our own (splitmix64): the same numbers on every
// platform and standard library.
class TDraw {
public:
    explicit TDraw(quint64 seed) : FState(seed) {}
    quint64 Next()
    {
        quint64 z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be at least 1. The callers pass only constants or the sizes of lists already checked
    // to be non-empty.
    int Below(int n) { return int(Next() % quint64(n)); }

private:
    quint64 FState;
};

// One sellable PLU, read once by SellableItems. Group is the daily VAT group that its sales are
// added to.
struct TItem {
    int No = 0;
    qint64 Price = 0;   // units of 1 / price scale
    bool Weighed = false;
    int Department = 0;
    int Group = 0;
};

struct TDeposit {
    int No = 0;
    qint64 Price = 0;
};

bool HasName(const QByteArray &record)
{
    // A name made only of spaces and zero bytes counts as no name.
    const QByteArray name = record.left(FieldOf(PLULayout(), "name").Size);
    return std::any_of(name.begin(), name.end(), [](char c) { return c != ' ' && c != '\0'; });
}

// PLUs that can be rung up: a name, a price above 0, a department 1..8
// whose VAT index is in use.
std::vector<TItem> SellableItems(const TSimRegister &reg)
{
    const TLayout &plu = PLULayout();
    const TField &price = FieldOf(plu, "price"), &dept = FieldOf(plu, "department"), &flag = FieldOf(plu, "flag");
    const TField &tax = FieldOf(DeptLayout(), "tax");
    std::vector<TItem> items;
    for (int no = 1; no <= TSimRegister::PLUCount; ++no) {
        const QByteArray rec = reg.PLU(no);
        if (!HasName(rec))
            continue;
        const auto p = ReadNumber(rec, price);
        const int d = int(*ReadNumber(rec, dept));
        if (!p || *p <= 0 || d < 1 || d > TSimRegister::DeptCount)
            continue;
        const int vat = int(*ReadNumber(reg.Department(d), tax));
        if (!VatInUse(reg.Status, vat))
            continue;
        // An item is weighed only when its flag equals kWeighedFlag exactly.
        items.push_back({no, *p, *ReadNumber(rec, flag) == kWeighedFlag, d, GroupOf(vat)});
    }
    return items;
}

// Deposit packages in use: a package price above 0.
std::vector<TDeposit> Deposits(const TSimRegister &reg)
{
    const TField &price = FieldOf(RecyLayout(), "price");
    std::vector<TDeposit> deposits;
    for (int no = 1; no <= TSimRegister::RecyCount; ++no) {
        const auto p = ReadNumber(reg.Recycling(no), price);
        if (p && *p > 0)
            deposits.push_back({no, *p});
    }
    return deposits;
}

// Reads a daily counter, turning digits that do not read into an error.
qint64 DailyNumber(const TSimRegister &reg, const char *name)
{
    const auto v = ReadNumber(reg.Daily(), FieldOf(DailyLayout(), name));
    if (!v)
        throw EAppError(QStringLiteral("daily block: \"%1\" does not read as digits").arg(QString::fromLatin1(name)));
    return *v;
}

// The records one receipt changes, copied aside; written back only when the
// whole receipt fits.
class TReceipt {
public:
    // Each getter copies a record from the register on first use and returns the same copy after
    // that. Two lines of one PLU therefore add up in one buffer.
    explicit TReceipt(TSimRegister &reg) : FReg(reg), FDaily(reg.Daily()) {}

    QByteArray &PLU(int no) { return Record(FPLUs, no, [this](int n) { return FReg.PLU(n); }); }
    QByteArray &Department(int no) { return Record(FDepartments, no, [this](int n) { return FReg.Department(n); }); }
    QByteArray &Recycling(int no) { return Record(FRecycling, no, [this](int n) { return FReg.Recycling(n); }); }
    QByteArray &Daily() { return FDaily; }

    // Writes back only the records that were touched, then the daily block. Nothing reaches the
    // register before this.
    void Commit()
    {
        for (auto it = FPLUs.cbegin(); it != FPLUs.cend(); ++it)
            FReg.SetPLU(it.key(), it.value());
        for (auto it = FDepartments.cbegin(); it != FDepartments.cend(); ++it)
            FReg.SetDepartment(it.key(), it.value());
        for (auto it = FRecycling.cbegin(); it != FRecycling.cend(); ++it)
            FReg.SetRecycling(it.key(), it.value());
        FReg.SetDaily(FDaily);
    }

private:
    template <typename Get>
    static QByteArray &Record(QMap<int, QByteArray> &records, int no, Get get)
    {
        auto it = records.find(no);
        if (it == records.end())
            it = records.insert(no, get(no));
        return it.value();
    }

    TSimRegister &FReg;
    QMap<int, QByteArray> FPLUs, FDepartments, FRecycling;
    QByteArray FDaily;
};

// Rings up receipt number `receiptNo` of the day; returns its sales total.
// Throws when a counter is full or unreadable; then nothing has changed.
qint64 RingUp(TSimRegister &reg, const std::vector<TItem> &items, const std::vector<TDeposit> &deposits,
              quint32 seed, int receiptNo)
{
    // The seed sits in the high 32 bits, with the report number and receipt number below it. Each
    // receipt of each day therefore draws its own sequence, and that sequence can be repeated.
    TDraw draw((quint64(seed) << 32) ^ (quint64(reg.Status.ReportNo) << 14) ^ quint64(receiptNo));
    TReceipt r(reg);
    const TLayout &plu = PLULayout(), &dept = DeptLayout(), &recy = RecyLayout(), &daily = DailyLayout();
    qint64 sales = 0;
    QMap<int, qint64> groups;
    // Each receipt has 1 to 5 lines.
    const int lines = 1 + draw.Below(5);
    for (int l = 0; l < lines; ++l) {
        const TItem &item = items[std::size_t(draw.Below(int(items.size())))];
        // By weight 0.100 to 2.000 kg in 5 g steps; pieces mostly one, now
        // and then two to four.
        const qint64 quantity = item.Weighed ? 5 * (20 + draw.Below(381))
                                             : kThousandths * (draw.Below(5) == 0 ? 2 + draw.Below(3) : 1);
        // Price times thousandths, rounded half up: a price of 1250 at 1.500 kg gives (1875000 +
        // 500) / 1000 = 1875.
        const qint64 amount = (item.Price * quantity + kThousandths / 2) / kThousandths;
        const QString pluName = QStringLiteral("PLU %1").arg(item.No);
        Add(r.PLU(item.No), plu, "quantity", quantity, pluName);
        Add(r.PLU(item.No), plu, "total", amount, pluName);
        // Stock goes down by the quantity only in stock mode.
        if (reg.Status.StockMode)
            Add(r.PLU(item.No), plu, "stock", -quantity, pluName);
        const QString deptName = QStringLiteral("department %1").arg(item.Department);
        Add(r.Department(item.Department), dept, "quantity", quantity, deptName);
        Add(r.Department(item.Department), dept, "total", amount, deptName);
        // Sales are summed per VAT group, so each group total gets one Add per receipt.
        groups[item.Group] += amount;
        sales += amount;
    }
    // Deposit packages: now and then some sold with the goods, and some
    // brought back, paid out of the drawer up to what the receipt comes to.
    qint64 payable = sales;
    // About 3 receipts in 10 sell 1..4 packages of one deposit. These raise what the customer
    // pays, but not sales.
    if (!deposits.empty() && draw.Below(10) < 3) {
        const TDeposit &d = deposits[std::size_t(draw.Below(int(deposits.size())))];
        const int n = 1 + draw.Below(4);
        Add(r.Recycling(d.No), recy, "sold", n, QStringLiteral("recycling entry %1").arg(d.No));
        payable += n * d.Price;
    }
    if (!deposits.empty() && draw.Below(10) < 2) {
        const TDeposit &d = deposits[std::size_t(draw.Below(int(deposits.size())))];
        // Up to 1..8 packages come back, capped so that the payout never exceeds the payable
        // amount: payable 500 and a price of 150 allow 3. A cap of 0 skips the return.
        const qint64 n = std::min<qint64>(1 + draw.Below(8), payable / d.Price);
        if (n > 0) {
            Add(r.Recycling(d.No), recy, "returned", n, QStringLiteral("recycling entry %1").arg(d.No));
            payable -= n * d.Price;
        }
    }
    // Cashier A works most, D least.
    const int pick = draw.Below(20);
    // Out of 20: draws 0..8 give A (9 in 20), 9..15 give B (7), 16..18 give C (3) and 19 gives D
    // (1).
    const int clerk = pick < 9 ? 0 : pick < 16 ? 1 : pick < 19 ? 2 : 3;

    QByteArray &day = r.Daily();
    const QString dayName = QStringLiteral("daily block");
    // netSales, dayAmount1, the group totals and the clerk totals take sales without deposits.
    // cashInDrawer takes payable, which includes them.
    Add(day, daily, "netSales", sales, dayName);
    Add(day, daily, "dayAmount1", sales, dayName);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        Add(day, daily, kGroupTotal[it.key()], it.value(), dayName);
    Add(day, daily, kClerkCount[clerk], 1, dayName);
    Add(day, daily, kClerkAmount[clerk], sales, dayName);
    Add(day, daily, "cashInDrawer", payable, dayName);
    Add(day, daily, "dayCount", 1, dayName);
    Add(day, daily, "fiscalReceipts", 1, dayName);
    // This point is reached only when every Add succeeded.
    r.Commit();
    return sales;
}

// Formats scale units as a decimal with the status's number of decimals, e.g. 1875 at scale 100
// with 2 decimals gives 18.75.
QString Money(qint64 units, const TSimRegister &reg)
{
    return QString::number(double(units) / reg.PriceScale(), 'f', reg.Status.Decimals);
}

// Accepts only a plain integer from 1 to MaxReceiptsPerSell. Empty text fails toInt.
int SellCount(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > MaxReceiptsPerSell)
        throw EAppError(QStringLiteral("sell needs a number of receipts from 1 to %1, not \"%2\"").arg(MaxReceiptsPerSell).arg(text));
    return n;
}

} // namespace

// Returns nullopt for lines that are not trading commands and leaves them to the caller; close-day
// followed by more words is not one either. Only a malformed sell throws.
std::optional<TTradingCommand> ParseTradingLine(const QString &line)
{
    const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    if (words.first() == QLatin1String("close-day") && words.size() == 1)
        return TTradingCommand{TTradingCommand::CloseDay, 0};
    if (words.first() != QLatin1String("sell"))
        return std::nullopt;
    if (words.size() != 2)
        throw EAppError(QStringLiteral("type \"sell N\", N the number of receipts (1 to %1)").arg(MaxReceiptsPerSell));
    return TTradingCommand{TTradingCommand::Sell, SellCount(words[1])};
}

// Starts at 1 to skip the program name. Unknown arguments are ignored, and the options run in the
// order given.
std::vector<TTradingCommand> TradingOptions(const QStringList &arguments)
{
    static const QString sell = QStringLiteral("--sell"), sellIs = QStringLiteral("--sell=");
    std::vector<TTradingCommand> commands;
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        // --sell takes the next argument as its count and skips past it. At the end of the list it
        // gets an empty string, which SellCount rejects.
        const QString &a = arguments[k];
        if (a == QLatin1String("--close-day"))
            commands.push_back({TTradingCommand::CloseDay, 0});
        else if (a.startsWith(sellIs))
            commands.push_back({TTradingCommand::Sell, SellCount(a.mid(sellIs.size()))});
        else if (a == sell)
            commands.push_back({TTradingCommand::Sell, SellCount(k + 1 < arguments.size() ? arguments[++k] : QString())});
    }
    return commands;
}

// Reads the sellable lists once for the whole run. Receipt numbers follow the daily fiscal receipt
// count, which each commit raises by one, so they start again at 1 after a day closes.
QString Sell(TSimRegister &reg, int count, quint32 seed)
{
    const std::vector<TItem> items = SellableItems(reg);
    if (items.empty())
        throw EAppError(QStringLiteral("nothing to sell: no PLU has a name, a price and a department with a VAT rate in use"));
    const std::vector<TDeposit> deposits = Deposits(reg);
    qint64 sold = 0;
    int done = 0;
    // Receipts rung up before a failure stay committed, and the message says how many there were.
    try {
        for (; done < count; ++done)
            sold += RingUp(reg, items, deposits, seed, int(DailyNumber(reg, "fiscalReceipts")) + 1);
    } catch (const EAppError &e) {
        throw EAppError(QStringLiteral("%1 of %2 receipts rung up, then %3").arg(done).arg(count).arg(e.Message()));
    }
    return QStringLiteral("%1 receipts rung up for %2; report %3: net sales %4, cash in drawer %5, fiscal receipts %6")
        .arg(count)
        .arg(Money(sold, reg))
        .arg(reg.Status.ReportNo)
        .arg(Money(DailyNumber(reg, "netSales"), reg), Money(DailyNumber(reg, "cashInDrawer"), reg))
        .arg(DailyNumber(reg, "fiscalReceipts"));
}

QString CloseDay(TSimRegister &reg)
{
    TSimStatus &s = reg.Status;
    // Both limits are checked before anything is cleared, so a refused close changes nothing.
    if (s.ReportNo >= kLastReportNo)
        throw EAppError(QStringLiteral("the day cannot close: report %1 is the last number").arg(s.ReportNo));
    // Without a valid report date, the new day is today.
    const QDate next = s.ReportDate.isValid() ? s.ReportDate.addDays(1) : QDate::currentDate();
    if (next.year() > kLastYear)
        throw EAppError(QStringLiteral("the day cannot close: the register's dates end in %1").arg(kLastYear));

    // Only the day's sale counters are cleared; prices, names and stock stay.
    for (int no = 1; no <= TSimRegister::PLUCount; ++no) {
        QByteArray rec = reg.PLU(no);
        Clear(rec, PLULayout(), "quantity");
        Clear(rec, PLULayout(), "total");
        reg.SetPLU(no, rec);
    }
    for (int no = 1; no <= TSimRegister::DeptCount; ++no) {
        QByteArray rec = reg.Department(no);
        Clear(rec, DeptLayout(), "quantity");
        Clear(rec, DeptLayout(), "total");
        reg.SetDepartment(no, rec);
    }
    for (int no = 1; no <= TSimRegister::RecyCount; ++no) {
        QByteArray rec = reg.Recycling(no);
        Clear(rec, RecyLayout(), "sold");
        Clear(rec, RecyLayout(), "returned");
        reg.SetRecycling(no, rec);
    }
    // The whole daily block goes back to zeros.
    reg.SetDaily(QByteArray(DailyLayout().Size, '\0'));

    const QString closed = QStringLiteral("report %1 of %2").arg(s.ReportNo).arg(s.ReportDate.toString(Qt::ISODate));
    // Example: report 41 becomes report 42, dated the day after, with ReportState back at 0.
    s.ReportNo += 1;
    s.ReportDate = next;
    s.ReportState = 0;
    return QStringLiteral("day closed: %1 ended, the day's counters cleared; now report %2 of %3")
        .arg(closed)
        .arg(s.ReportNo)
        .arg(next.toString(Qt::ISODate));
}

QString RunTrading(TSimRegister &reg, const TTradingCommand &command, quint32 seed)
{
    // Any kind other than Sell closes the day.
    return command.Kind == TTradingCommand::Sell ? Sell(reg, command.Count, seed) : CloseDay(reg);
}

} // namespace sim
