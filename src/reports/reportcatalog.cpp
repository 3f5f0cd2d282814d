/*
 * Keeps a report catalogue in memory as a list of rows and mirrors every change to its
 * tab-separated file. Open loads the file once through Load, which maps the header names to
 * fields, parses each later line, and records skipped line numbers and an unreadable header.
 * Append, Delete and SetFile change the list, call Save, and undo the change when Save throws.
 * Save writes nothing before Open. When a backup is due, Save writes the loaded bytes to a free
 * .bak name first, then writes FileBytes, which can throw over an unstorable path.
 */
#include "reports/reportcatalog.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "base/textcodec.h"
#include "base/tracing.h"
#include "reports/reportpagetexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char Tab = '\t';
const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// The lines of a text file: CR LF, LF or CR end a line; no empty line is
// made after the last line end.
QList<QByteArray> SplitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        // Example: "a\r\nb\n\nc" yields a, b, an empty line and c. A CR LF pair is consumed as one
        // line end, so it adds no extra empty line.
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end still counts as a line.
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

bool ToId(const QByteArray &text, qint32 &value)
{
    bool ok = false;
    // The text is trimmed, so surrounding spaces are accepted. On letters or an out-of-range
    // number the parse fails and value keeps its old content.
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

// A RECV_ID: any decimal number a 64-bit integer holds; larger ones do not load.
bool ToId(const QByteArray &text, TRecvId &value)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

// A free name for the backup of a catalogue file: PATH.bak, else PATH.bak.2 ...
QString BackupName(const QString &path)
{
    QString name = path + QStringLiteral(".bak");
    // Counts up from 2 until a name is free. With X.bak and X.bak.2 present, the result is
    // X.bak.3.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path + QStringLiteral(".bak.%1").arg(n);
    return name;
}

}  // namespace

QList<QString> CatalogFieldNames()
{
    return {QStringLiteral("RECV_ID"), QStringLiteral("RECV_VORNID"), QStringLiteral("RECV_FILE"),
            QStringLiteral("RECV_ST"), QStringLiteral("RECV_END"), QStringLiteral("UDP_STA")};
}

TReportCatalog::TReportCatalog(const QString &name, const QString &path, const QString &programFolder,
                               const TTextCodec &codec)
    : FName(name), FPath(path), FCodec(codec)
{
    if (!programFolder.isEmpty()) {
        // Normalised to forward slashes with a trailing slash, so StoredPath can test by prefix
        // and ReadPath can simply concatenate.
        FProgramFolder = QDir::fromNativeSeparators(QDir::cleanPath(programFolder));
        if (!FProgramFolder.endsWith(QLatin1Char('/')))
            FProgramFolder += QLatin1Char('/');
    }
}

QString TReportCatalog::ReadPath(const QByteArray &value) const
{
    const QString path = FCodec.FromAnsi(value);
    // Absolute paths come back as the file holds them. When no program folder is set, every path
    // does.
    if (FProgramFolder.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return QDir::toNativeSeparators(FProgramFolder + QDir::fromNativeSeparators(path));
}

QString TReportCatalog::StoredPath(const QString &path) const
{
    // A path the code page can hold fully is stored unchanged, even when it lies inside the
    // program folder.
    if (FCodec.CharsOutside(path).isEmpty())
        return path;
    const QString full = QDir::fromNativeSeparators(QDir::cleanPath(path));
    if (!FProgramFolder.isEmpty() && full.startsWith(FProgramFolder)) {
        const QString relative = full.mid(FProgramFolder.size());
        // The relative form is used only when it is non-empty and the code page can hold it.
        // Anything else falls through to the error.
        if (!relative.isEmpty() && FCodec.CharsOutside(relative).isEmpty())
            return QDir::toNativeSeparators(relative);
    }
    throw EFileError(ReportPageTexts.PathNotStorable.arg(QDir::toNativeSeparators(path), FName, FCodec.CodePage(),
                                                         QDir::toNativeSeparators(FProgramFolder)));
}

void TReportCatalog::Open()
{
    // A second Open does not reload the file, so changes made to it on disk since then are not
    // seen.
    if (FOpen)
        return;
    // Every field from an earlier load is reset first. A missing file leaves an empty catalogue
    // that is still marked open.
    FRows.clear();
    FSkipped.clear();
    FHeaderUnreadable = false;
    FHeaderLine.clear();
    FBackupDue = false;
    FOriginal.clear();
    QFile file(FPath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(ReportPageTexts.ReadError.arg(FPath, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EFileError(ReportPageTexts.ReadError.arg(FPath, file.errorString()));
        Load(bytes);
        // The loaded bytes are kept so that the first Save can write them out as a backup before
        // overwriting.
        if (!FSkipped.isEmpty() || FHeaderUnreadable) {
            FOriginal = bytes;
            FBackupDue = true;
            qCInfo(lcReports) << FPath << "skipped lines" << FSkipped << "first line unreadable"
                                 << FHeaderUnreadable;
        }
    }
    FOpen = true;
}

void TReportCatalog::Load(const QByteArray &bytes)
{
    const QList<QByteArray> lines = SplitLines(bytes);
    if (lines.isEmpty())
        return;
    // Each name of line 1 selects the field of that name; others select
    // nothing. A name that selects nothing or a field already selected holds
    // values a rewrite would lose, and without RECV_FILE no row leads to its
    // report: such a first line is not one this program wrote.
    const QList<QString> known = CatalogFieldNames();
    QList<int> selected;
    for (const QByteArray &name : lines.first().split(Tab)) {
        // Names are matched trimmed and case-insensitively, so "recv_id " selects field 0. An
        // unknown name appends -1, and the values in its column fall into the default case and are
        // dropped.
        const int field = int(known.indexOf(QString::fromLatin1(name.trimmed()).toUpper()));
        if (field < 0 || selected.contains(field))
            FHeaderUnreadable = true;
        selected.append(field);
    }
    if (!selected.contains(int(cfRecvFile)))
        FHeaderUnreadable = true;
    if (FHeaderUnreadable)
        FHeaderLine = lines.first();

    for (int l = 1; l < lines.size(); ++l) {
        const QByteArray &line = lines.at(l);
        if (line.trimmed().isEmpty())
            continue;  // an empty line holds no row
        const QList<QByteArray> values = line.split(Tab);
        // Fewer values than names is accepted, and the missing fields keep their defaults. More
        // values than names cannot be mapped, so the line's 1-based number is recorded as skipped.
        if (values.size() > selected.size()) {
            FSkipped.append(l + 1);
            continue;
        }
        TCatalogRow row;
        bool ok = true;
        bool hasId = false;
        for (int k = 0; k < values.size() && ok; ++k) {
            const QByteArray &value = values.at(k);
            // An empty value keeps the field's default, which lets an empty RECV_ID be numbered
            // below.
            if (value.isEmpty())
                continue;
            switch (selected.at(k)) {
            case cfRecvId:
                ok = ToId(value, row.RecvId);
                hasId = ok;
                break;
            case cfRecvVornId:
                ok = ToId(value, row.RecvVornId);
                break;
            case cfRecvFile:
                row.RecvFile = ReadPath(value);
                break;
            case cfRecvSt:
                row.RecvSt = FCodec.FromAnsi(value);
                break;
            case cfRecvEnd:
                row.RecvEnd = FCodec.FromAnsi(value);
                break;
            case cfUdpSta:
                row.UdpSta = FCodec.FromAnsi(value);
                break;
            default:
                break;
            }
        }
        // FLastId grows as rows load, so the number is one past the largest ID seen so far. After
        // rows 5 and 3, an empty RECV_ID becomes 6.
        if (!hasId)
            row.RecvId = NextId();  // the numbering fills an empty RECV_ID
        // A RECV_ID that did not parse, or one that is 0, is skipped. An explicit 0 is included,
        // and so is a 0 from NextId once the IDs are used up.
        if (!ok || row.RecvId == 0) {
            FSkipped.append(l + 1);
            continue;
        }
        FLastId = qMax(FLastId, row.RecvId);
        FRows.append(row);
    }
}

QString TReportCatalog::SkippedMessage() const
{
    if (FSkipped.isEmpty())
        return QString();
    QStringList numbers;
    for (int line : FSkipped)
        numbers << QString::number(line);
    return ReportPageTexts.SkippedLines.arg(FPath, numbers.join(QStringLiteral(", ")), BackupName(FPath));
}

QString TReportCatalog::HeaderMessage() const
{
    if (!FHeaderUnreadable)
        return QString();
    // a hostile first line may be long: quote its start only
    const int shown = 60;
    QString line = FCodec.FromAnsi(FHeaderLine.left(shown + 1));
    line.replace(QLatin1Char(Tab), QStringLiteral("<TAB>"));
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');  // nothing that moves a terminal's cursor
    if (FHeaderLine.size() > shown)
        line = line.left(shown) + QStringLiteral("...");
    return ReportPageTexts.HeaderUnreadable.arg(FPath, line, CatalogFieldNames().join(QStringLiteral(", ")),
                                                BackupName(FPath));
}

int TReportCatalog::IndexOf(TRecvId recvId) const
{
    // A linear search: when IDs repeat, the first row with that ID wins.
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).RecvId == recvId)
            return i;
    return -1;
}

TRecvId TReportCatalog::Append(const QString &reportPath)
{
    TCatalogRow row;
    row.RecvId = NextId();
    // NextId gives 0 only when FLastId is already the largest 64-bit value.
    if (row.RecvId == 0)
        throw EFileError(ReportPageTexts.NoFreeId.arg(FName, FPath, QString::number(FLastId)));
    row.RecvVornId = 1;
    row.RecvFile = reportPath;
    FRows.append(row);
    try {
        // The row is in the list before Save so that FileBytes writes it. If Save throws, the row
        // is removed and the exception rethrown, and FLastId stays unchanged.
        Save();
    } catch (...) {
        FRows.removeLast();
        throw;
    }
    // The number is used only once the row is on disk.
    FLastId = row.RecvId;
    return row.RecvId;
}

void TReportCatalog::Delete(int index)
{
    if (index < 0 || index >= FRows.size())
        return;
    // The row is taken out by value so it can be put back at the same index if Save throws.
    const TCatalogRow row = FRows.takeAt(index);
    try {
        Save();
    } catch (...) {
        FRows.insert(index, row);
        throw;
    }
}

void TReportCatalog::SetFile(int index, const QString &reportPath)
{
    if (index < 0 || index >= FRows.size())
        return;
    const QString old = FRows.at(index).RecvFile;
    FRows[index].RecvFile = reportPath;
    try {
        Save();
    } catch (...) {
        FRows[index].RecvFile = old;
        throw;
    }
}

QByteArray TReportCatalog::FileBytes() const
{
    // An empty value becomes no bytes at all, so an empty field is written as nothing between two
    // tabs.
    const auto text = [this](const QString &value) { return value.isEmpty() ? QByteArray() : FCodec.ToAnsi(value); };
    // The header is always written with the six names in their fixed order. This is why the values
    // of columns a read header did not name are not written back.
    QByteArray bytes = FCodec.ToAnsi(CatalogFieldNames().join(QLatin1Char(Tab))) + LineEnd;
    bytes.reserve(bytes.size() + FRows.size() * 96);
    for (const TCatalogRow &row : FRows) {
        bytes.append(QByteArray::number(row.RecvId)).append(Tab);
        bytes.append(QByteArray::number(row.RecvVornId)).append(Tab);
        // StoredPath can throw here, before Save has written the catalogue file.
        bytes.append(text(StoredPath(row.RecvFile))).append(Tab);
        bytes.append(text(row.RecvSt)).append(Tab);
        bytes.append(text(row.RecvEnd)).append(Tab);
        bytes.append(text(row.UdpSta)).append(LineEnd);
    }
    return bytes;
}

void TReportCatalog::Save()
{
    if (!FOpen)
        return;
    if (FBackupDue) {
        // The backup comes first, and the flag is cleared only once it is written. If writing the
        // backup throws, the next Save tries it again. If the catalogue write fails afterwards,
        // the backup is not repeated.
        SaveFileWhole(BackupName(FPath), FOriginal);
        FBackupDue = false;
        FOriginal.clear();
    }
    SaveFileWhole(FPath, FileBytes());
}
