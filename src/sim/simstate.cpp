// The simulated register's state file (JSON): load and save.

#include "base/safefile.h"
#include "base/errors.h"
#include "sim/simrecords.h"
#include "sim/simregister.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// The value the "format" key must hold. ToJson always writes it, and FromJson also accepts a file
// that has no such key.
const QString kFormat = QStringLiteral("qv27k-sim state 1");

// Every load error passes through here as an EAppError that names the key. Load then puts the file
// path in front, so a message reads: The state file x.json: state "reportNo": ...
[[noreturn]] void Bad(const QString &key, const QString &why)
{
    throw EAppError(QStringLiteral("state \"%1\": %2").arg(key, why));
}

int IntValue(const QJsonObject &o, const QString &key, int def, int lo, int hi)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return def;
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || d != std::floor(d) || d < lo || d > hi)
        Bad(key, QStringLiteral("a whole number from %1 to %2 is needed").arg(lo).arg(hi));
    return int(d);
}

// Booleans follow the same rule: missing or null gives def, while 0, 1 or the string "true" throw.
bool BoolValue(const QJsonObject &o, const QString &key, bool def)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return def;
    if (!v.isBool())
        Bad(key, QStringLiteral("true or false is needed"));
    return v.toBool();
}

// A rate in percent with two decimals (99.99 = not in use).
int RateValue(const QJsonValue &v, const QString &key)
{
    // Rates are kept in hundredths, rounded to nearest: 21.5 becomes 2150 and 99.99 becomes 9999,
    // the not-in-use value. A value that is not a number reads as -1 here and fails the same range
    // test.
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d > 99.99)
        Bad(key, QStringLiteral("a rate from 0 to 99.99 percent is needed"));
    return int(std::nearbyint(d * 100));
}

// Writes eight counters. With divisor 100 each int becomes a percent, so 2150 goes out as 21.5,
// the reverse of RateValue.
QJsonArray NumberArray(const std::array<int, 8> &values, double divisor)
{
    QJsonArray a;
    for (int v : values)
        a.append(divisor == 1 ? QJsonValue(v) : QJsonValue(v / divisor));
    return a;
}

// Demands an array of exactly size entries. A missing key fails here too, so callers check
// contains() first when the array is optional.
QJsonArray ArrayValue(const QJsonObject &o, const QString &key, int size)
{
    const QJsonValue v = o.value(key);
    if (!v.isArray() || v.toArray().size() != size)
        Bad(key, QStringLiteral("a list of %1 values is needed").arg(size));
    return v.toArray();
}

// Writes every status field. An invalid date or time goes out as an empty string, which
// StatusFromJson reads back as leaving that field unset.
QJsonObject StatusToJson(const TSimStatus &s)
{
    QJsonObject o;
    o.insert(QStringLiteral("decimals"), s.Decimals);
    o.insert(QStringLiteral("reportState"), s.ReportState);
    o.insert(QStringLiteral("statusWord"), s.StatusWord);
    o.insert(QStringLiteral("vatRates"), NumberArray(s.VatRates, 100));
    o.insert(QStringLiteral("taxFreeIndex"), s.TaxFreeIndex);
    o.insert(QStringLiteral("taxChangeCount"), NumberArray(s.TaxChangeCount, 1));
    o.insert(QStringLiteral("changesReportPending"), s.ChangesReportPending);
    o.insert(QStringLiteral("stockMode"), s.StockMode);
    o.insert(QStringLiteral("reportDate"), s.ReportDate.isValid() ? s.ReportDate.toString(Qt::ISODate) : QString());
    o.insert(QStringLiteral("reportTime"), s.ReportTime.isValid() ? s.ReportTime.toString(Qt::ISODate) : QString());
    o.insert(QStringLiteral("reportNo"), s.ReportNo);
    o.insert(QStringLiteral("footerLetter"), s.FooterLetter);
    return o;
}

// Keys that are not in the list are most likely misspelt: say so rather
// than leave the value at its default.
void CheckKeys(const QJsonObject &o, const QString &where, const QStringList &known)
{
    // With an empty where (the top level) the message names the unknown key itself.
    for (const QString &key : o.keys())
        if (!known.contains(key))
            Bad(where.isEmpty() ? key : where, QStringLiteral("unknown key \"%1\" (known: %2)").arg(key, known.join(QStringLiteral(", "))));
}

// Starts from a default status and overrides only the keys present, so a missing "status" object
// arrives here empty and yields the defaults. The defaults differ per key: decimals and
// taxFreeIndex keep TSimStatus's own, footerLetter falls to 1 and the other numbers fall to 0.
TSimStatus StatusFromJson(const QJsonObject &o)
{
    CheckKeys(o, QStringLiteral("status"),
              {QStringLiteral("decimals"), QStringLiteral("reportState"), QStringLiteral("statusWord"),
               QStringLiteral("vatRates"), QStringLiteral("taxFreeIndex"), QStringLiteral("taxChangeCount"),
               QStringLiteral("changesReportPending"), QStringLiteral("stockMode"), QStringLiteral("reportDate"),
               QStringLiteral("reportTime"), QStringLiteral("reportNo"), QStringLiteral("footerLetter")});
    TSimStatus s;
    s.Decimals = IntValue(o, QStringLiteral("decimals"), s.Decimals, 0, 9);
    s.ReportState = IntValue(o, QStringLiteral("reportState"), 0, 0, 255);
    s.StatusWord = IntValue(o, QStringLiteral("statusWord"), 0, -32768, 32767);
    // vatRates and taxChangeCount are all-or-nothing. When present they need all eight entries;
    // when absent the defaults stay.
    if (o.contains(QStringLiteral("vatRates"))) {
        const QJsonArray a = ArrayValue(o, QStringLiteral("vatRates"), 8);
        for (int k = 0; k < 8; ++k)
            s.VatRates[k] = RateValue(a[k], QStringLiteral("vatRates"));
    }
    s.TaxFreeIndex = IntValue(o, QStringLiteral("taxFreeIndex"), s.TaxFreeIndex, 0, 255);
    if (o.contains(QStringLiteral("taxChangeCount"))) {
        const QJsonArray a = ArrayValue(o, QStringLiteral("taxChangeCount"), 8);
        for (int k = 0; k < 8; ++k) {
            // A value that is not a number reads as -1 and fails the range check, as in RateValue.
            const double d = a[k].toDouble(-1);
            if (d < 0 || d > 9999 || d != std::floor(d))
                Bad(QStringLiteral("taxChangeCount"), QStringLiteral("counters from 0 to 9999 are needed"));
            s.TaxChangeCount[k] = int(d);
        }
    }
    s.ChangesReportPending = BoolValue(o, QStringLiteral("changesReportPending"), false);
    s.StockMode = BoolValue(o, QStringLiteral("stockMode"), false);
    const QString date = o.value(QStringLiteral("reportDate")).toString();
    if (!date.isEmpty()) {
        s.ReportDate = QDate::fromString(date, Qt::ISODate);
        // Only years 2000..2099 are taken. An unparsable string also fails here, because
        // fromString then returns an invalid date.
        if (!s.ReportDate.isValid() || s.ReportDate.year() < 2000 || s.ReportDate.year() > 2099)
            Bad(QStringLiteral("reportDate"), QStringLiteral("a date 2000-01-01 .. 2099-12-31 is needed"));
    }
    const QString time = o.value(QStringLiteral("reportTime")).toString();
    if (!time.isEmpty()) {
        s.ReportTime = QTime::fromString(time, Qt::ISODate);
        if (!s.ReportTime.isValid())
            Bad(QStringLiteral("reportTime"), QStringLiteral("a time hh:mm:ss is needed"));
    }
    s.ReportNo = IntValue(o, QStringLiteral("reportNo"), 0, 0, 999999);
    s.FooterLetter = IntValue(o, QStringLiteral("footerLetter"), 1, 0, 255);
    return s;
}

// Numbered records (PLU, department, recycling): only those that are not
// all zero (departments: not in their empty state) are written.
QJsonArray RecordsToJson(const sim::TLayout &layout, int count, int scale, const QByteArray &empty,
                         const std::function<QByteArray(int)> &get)
{
    QJsonArray a;
    // Records are numbered from 1, and each written record carries its number, so gaps between
    // saved records are restored in place.
    for (int no = 1; no <= count; ++no) {
        const QByteArray rec = get(no);
        if (rec != empty)
            a.append(sim::RecordToJson(layout, rec, scale, no));
    }
    return a;
}

// Fills records by their "no" key, in any order. A missing key returns early, and records the list
// leaves out keep the fresh register's contents. A repeated number is passed to set again.
void RecordsFromJson(const QJsonObject &json, const QString &key, const sim::TLayout &layout, int count,
                     int scale, const std::function<void(int, const QByteArray &)> &set)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined())
        return;
    if (!v.isArray())
        Bad(key, QStringLiteral("a list of records is needed"));
    for (const QJsonValue &item : v.toArray()) {
        const QJsonObject o = item.toObject();
        const QJsonValue number = o.value(QStringLiteral("no"));
        const int no = number.toInt(0);
        // A string fails isDouble, and a fraction such as 3.5 fails the comparison with the int
        // read from it.
        if (!number.isDouble() || number.toDouble() != no || no < 1 || no > count)
            Bad(key, QStringLiteral("every record needs its number \"no\" (1..%1)").arg(count));
        // Field errors from RecordFromJson are thrown again with the list key and record number,
        // e.g. state "plu": record 12: ...
        try {
            set(no, sim::RecordFromJson(layout, o, scale));
        } catch (const EAppError &e) {
            Bad(key, QStringLiteral("record %1: %2").arg(no).arg(e.Message()));
        }
    }
}

// Each page becomes one entry, keyed by its decimal page number, with hex text as the value.
QJsonObject PagesToJson(const QMap<int, QByteArray> &pages)
{
    QJsonObject o;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it)
        o.insert(QString::number(it.key()), sim::ToHex(it.value()));
    return o;
}

// A missing key reads as an empty object and sets nothing. Each key must parse as an int in
// 0..count-1, and each value must decode to exactly LinkDataSize bytes.
void PagesFromJson(const QJsonObject &json, const QString &key, int count, const std::function<void(int, const QByteArray &)> &set)
{
    const QJsonObject o = json.value(key).toObject();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        bool ok = false;
        const int page = it.key().toInt(&ok);
        if (!ok || page < 0 || page >= count)
            Bad(key, QStringLiteral("page \"%1\" is not a page number 0..%2").arg(it.key()).arg(count - 1));
        const QByteArray bytes = sim::FromHexText(it.value().toString(), key + QLatin1Char(' ') + it.key());
        if (bytes.size() != LinkDataSize)
            Bad(key, QStringLiteral("page %1 has %2 bytes instead of 256").arg(page).arg(bytes.size()));
        set(page, bytes);
    }
}

} // namespace

// Writes the whole register as one JSON object. Records and pages are sparse, so a register mostly
// at its defaults gives a short file.
QJsonObject TSimRegister::ToJson() const
{
    const int scale = PriceScale();
    QJsonObject json;
    json.insert(QStringLiteral("format"), kFormat);
    json.insert(QStringLiteral("listenRate"), HomeRate);
    json.insert(QStringLiteral("status"), StatusToJson(Status));
    json.insert(QStringLiteral("plu"), RecordsToJson(sim::PLULayout(), PLUCount, scale, QByteArray(PLUSize, '\0'),
                                                     [this](int no) { return PLU(no); }));
    // Departments count as empty when they equal department 1 of a fresh register, because their
    // empty state is not all zeros.
    json.insert(QStringLiteral("departments"), RecordsToJson(sim::DeptLayout(), DeptCount, scale,
                                                             TSimRegister().Department(1),
                                                             [this](int no) { return Department(no); }));
    json.insert(QStringLiteral("recycling"), RecordsToJson(sim::RecyLayout(), RecyCount, scale, QByteArray(RecySize, '\0'),
                                                           [this](int no) { return Recycling(no); }));
    // The bytes of FRecycling past the last numbered record are written only when some byte is
    // non-zero.
    const QByteArray tail = FRecycling.mid(RecyCount * RecySize);
    if (tail.count('\0') != tail.size())
        json.insert(QStringLiteral("recyclingTail"), sim::ToHex(tail));
    // The daily block goes out field by field with record number 0. Below, the RAM page DailyPage
    // is dropped from a copy of FRam, so FRam itself stays whole.
    json.insert(QStringLiteral("daily"), sim::RecordToJson(sim::DailyLayout(), Daily(), scale, 0));
    if (!Parameters.isEmpty())
        json.insert(QStringLiteral("parameters"), sim::ToHex(Parameters));
    QMap<int, QByteArray> ram = FRam;
    ram.remove(DailyPage);
    json.insert(QStringLiteral("ram"), PagesToJson(ram));
    json.insert(QStringLiteral("rom"), PagesToJson(FRom));
    json.insert(QStringLiteral("program"), QJsonObject{{QStringLiteral("word"), ProgramWord},
                                                       {QStringLiteral("checksum"), ProgramChecksum},
                                                       {QStringLiteral("blocks"), ProgramBlocks}});
    json.insert(QStringLiteral("lastGoodbyeCode"), LastGoodbyeCode);
    QJsonArray changes;
    for (const TSimChange &c : Changes) {
        // PLU changes carry no counter; on load it then reads as 0.
        QJsonObject o{{QStringLiteral("kind"), c.Kind}, {QStringLiteral("no"), c.No}};
        if (c.Kind != QLatin1String("PLU"))
            o.insert(QStringLiteral("counter"), c.Counter);
        // Text is saved readable only if it round-trips to the same bytes through the register
        // codec. Otherwise the raw bytes go out as a hex image.
        const QString text = sim::RegisterCodec().FromAnsi(c.Text);
        if (sim::RegisterCodec().ToAnsi(text) == c.Text)
            o.insert(QStringLiteral("text"), text);
        else
            o.insert(QStringLiteral("image"), sim::ToHex(c.Text));
        changes.append(o);
    }
    json.insert(QStringLiteral("changes"), changes);
    return json;
}

// Checks run in this order: format, then unknown top-level keys, then each section; the first
// problem throws. A file with no format key counts as this format.
void TSimRegister::FromJson(const QJsonObject &json)
{
    const QString format = json.value(QStringLiteral("format")).toString(kFormat);
    if (format != kFormat)
        Bad(QStringLiteral("format"), QStringLiteral("\"%1\" is not a state of this simulator (\"%2\")").arg(format, kFormat));
    // "about" is accepted but never read, so a file may carry a note.
    CheckKeys(json, QString(),
              {QStringLiteral("format"), QStringLiteral("about"), QStringLiteral("listenRate"), QStringLiteral("status"),
               QStringLiteral("plu"), QStringLiteral("departments"), QStringLiteral("recycling"),
               QStringLiteral("recyclingTail"), QStringLiteral("daily"), QStringLiteral("parameters"),
               QStringLiteral("ram"), QStringLiteral("rom"), QStringLiteral("program"),
               QStringLiteral("lastGoodbyeCode"), QStringLiteral("changes")});
    TSimRegister r;   // built aside: a faulty file leaves this register as it was
    const QJsonValue rate = json.value(QStringLiteral("listenRate"));
    if (!rate.isUndefined()) {
        // A value that is not an integer reads as -1 and is rejected by the same test. 0 is
        // accepted alongside the LineRates.
        const int v = rate.toInt(-1);
        if (v != 0 && std::find(std::begin(LineRates), std::end(LineRates), v) == std::end(LineRates))
            Bad(QStringLiteral("listenRate"), QStringLiteral("9600, 19200, 38400, 57600, 115200 or 0 (any rate) is needed"));
        r.HomeRate = v;
    }
    r.Status = StatusFromJson(json.value(QStringLiteral("status")).toObject());
    // This one scale converts prices for every priced record below and for the daily block.
    const int scale = r.PriceScale();
    RecordsFromJson(json, QStringLiteral("plu"), sim::PLULayout(), PLUCount, scale,
                    [&r](int no, const QByteArray &b) { r.SetPLU(no, b); });
    RecordsFromJson(json, QStringLiteral("departments"), sim::DeptLayout(), DeptCount, scale,
                    [&r](int no, const QByteArray &b) { r.SetDepartment(no, b); });
    RecordsFromJson(json, QStringLiteral("recycling"), sim::RecyLayout(), RecyCount, scale,
                    [&r](int no, const QByteArray &b) { r.SetRecycling(no, b); });
    if (json.contains(QStringLiteral("recyclingTail"))) {
        const QByteArray tail = sim::FromHexText(json.value(QStringLiteral("recyclingTail")).toString(), QStringLiteral("recyclingTail"));
        // The tail must have exactly as many bytes as a fresh register holds past its numbered
        // records.
        if (tail.size() != r.FRecycling.size() - RecyCount * RecySize)
            Bad(QStringLiteral("recyclingTail"), QStringLiteral("192 bytes are needed"));
        r.FRecycling.replace(RecyCount * RecySize, tail.size(), tail);
    }
    // The pages go in before the daily block, so SetDaily is the last write to the register's
    // data.
    PagesFromJson(json, QStringLiteral("ram"), RamPages, [&r](int page, const QByteArray &b) { r.SetRamPage(page, b); });
    PagesFromJson(json, QStringLiteral("rom"), RomPages, [&r](int page, const QByteArray &b) { r.SetRomPage(page, b); });
    if (json.contains(QStringLiteral("daily"))) {
        try {
            r.SetDaily(sim::RecordFromJson(sim::DailyLayout(), json.value(QStringLiteral("daily")).toObject(), scale));
        } catch (const EAppError &e) {
            Bad(QStringLiteral("daily"), e.Message());
        }
    }
    if (json.contains(QStringLiteral("parameters"))) {
        r.Parameters = sim::FromHexText(json.value(QStringLiteral("parameters")).toString(), QStringLiteral("parameters"));
        // Parameters are all-or-nothing: when absent the fresh register's value stays, and when
        // present they must be exactly LinkDataSize bytes.
        if (r.Parameters.size() != LinkDataSize)
            Bad(QStringLiteral("parameters"), QStringLiteral("256 bytes are needed"));
    }
    // A missing program object reads as empty, giving a word, checksum and block count of 0.
    // Blocks may not exceed RomPages.
    const QJsonObject program = json.value(QStringLiteral("program")).toObject();
    r.ProgramWord = quint16(IntValue(program, QStringLiteral("word"), 0, 0, 65535));
    r.ProgramChecksum = quint16(IntValue(program, QStringLiteral("checksum"), 0, 0, 65535));
    r.ProgramBlocks = IntValue(program, QStringLiteral("blocks"), 0, 0, RomPages);
    // -1 is both the default and the lowest value accepted.
    r.LastGoodbyeCode = IntValue(json, QStringLiteral("lastGoodbyeCode"), -1, -1, 255);
    // Changes are read leniently: missing fields become empty text or 0, and only the hex image
    // can throw.
    for (const QJsonValue &item : json.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject o = item.toObject();
        TSimChange c;
        c.Kind = o.value(QStringLiteral("kind")).toString();
        c.No = o.value(QStringLiteral("no")).toInt();
        c.Counter = o.value(QStringLiteral("counter")).toInt();
        c.Text = o.contains(QStringLiteral("image"))
                     ? sim::FromHexText(o.value(QStringLiteral("image")).toString(), QStringLiteral("changes"))
                     : sim::RegisterCodec().ToAnsi(o.value(QStringLiteral("text")).toString());
        r.Changes.append(c);
    }
    *this = r;
}

// There are three kinds of error: a file that cannot be opened (EFileError), text that is not a
// JSON object, and content errors from FromJson, which are thrown again with the path in front.
void TSimRegister::Load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read the state file %1: %2").arg(path, file.errorString()));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (doc.isNull() || !doc.isObject())
        throw EAppError(QStringLiteral("The state file %1 is not valid JSON: %2 at offset %3")
                            .arg(path, error.errorString())
                            .arg(error.offset));
    try {
        FromJson(doc.object());
    } catch (const EAppError &e) {
        throw EAppError(QStringLiteral("The state file %1: %2").arg(path, e.Message()));
    }
}

void TSimRegister::Save(const QString &path) const
{
    // Writes the JSON indented, through SaveFileWhole.
    SaveFileWhole(path, QJsonDocument(ToJson()).toJson(QJsonDocument::Indented));
}
