/*
 * Presents a report catalogue as a flat table. Each row is read from the catalogue when asked. Its
 * fetch date and time come from the file's name, and its report number and date come from the head
 * of the file, which is read once per path into a cache that Reload empties. Editing the file
 * column writes the new path into the catalogue at once and refreshes the whole row. DeleteRow
 * removes a catalogue row between the model's remove-rows notifications.
 */
#include "reports/catalogmodel.h"

#include "base/errors.h"
#include "reports/reportpagetexts.h"
#include "reports/reportrecords.h"
#include "reports/reporttexts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Used both to show the report date and to parse it back into a QDate for the edit role; a status
// date in any other form gives an invalid QDate there.
const QString DateFormat = QStringLiteral("dd-MM-yyyy");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

}  // namespace

QDateTime FetchTimeOfFile(const QString &path)
{
    // Static, so the pattern is built once. The stamp must end the name, and the case-insensitive
    // option also accepts ".HEX".
    static const QRegularExpression stamp(QStringLiteral("_(\\d{6})_(\\d{6})\\.hex$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = stamp.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return QDateTime();
    // The two-digit year is read as 20yy. An impossible date such as "_240230_..." (30 February)
    // leaves the date invalid, the whole result is then an invalid QDateTime, and its date and
    // time format to empty text.
    const QDate date = QDate::fromString(QStringLiteral("20") + m.captured(1), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(m.captured(2), QStringLiteral("HHmmss"));
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

TCatalogModel::TCatalogModel(TReportCatalog &catalog, QObject *parent)
    : QAbstractTableModel(parent), FCatalog(catalog)
{
}

void TCatalogModel::Reload()
{
    // A full reset rather than dataChanged, because the row count may have changed; emptying the
    // cache makes every file's status be read again.
    beginResetModel();
    FStatus.clear();
    endResetModel();
}

void TCatalogModel::DeleteRow(int row)
{
    // A row outside the catalogue is ignored without error.
    if (row < 0 || row >= FCatalog.Count())
        return;
    // The views are told before the catalogue changes. If Delete throws, endRemoveRows must still
    // balance the begin call, and Reload then resets the model because the row is still there; the
    // error goes on to the caller.
    beginRemoveRows(QModelIndex(), row, row);
    try {
        FCatalog.Delete(row);
    } catch (...) {
        endRemoveRows();
        Reload();  // the row is back
        throw;
    }
    endRemoveRows();
}

int TCatalogModel::rowCount(const QModelIndex &parent) const
{
    // Child indexes have no rows, which keeps the model a flat table.
    return parent.isValid() ? 0 : FCatalog.Count();
}

int TCatalogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Answers from the mutable cache when it can. Otherwise it reads only the status-sized head of the
// file and stores the result, even the empty default, so a missing, short or unreadable file is
// not read again on every repaint.
const TCatalogModel::TStatusInfo &TCatalogModel::StatusOf(const QString &path) const
{
    const auto found = FStatus.constFind(path);
    if (found != FStatus.constEnd())
        return *found;
    TStatusInfo info;
    try {
        if (QFileInfo(path).isFile()) {
            const QByteArray head = ReadReportBytes(path, 0, ReportStatusSize);
            // A file shorter than the status block keeps ReportNo at -1 and an empty date.
            if (head.size() >= ReportStatusSize) {
                const TEcrStatus status = DecodeEcrStatus(TReportBuffer{head, path}, 0);
                info.ReportNo = status.ReportNo;
                info.ReportDate = status.ReportDate;
            }
        }
    } catch (const EAppError &) {
        // an unreadable file shows no number; Show names its fault
    }
    return *FStatus.insert(path, info);
}

QVariant TCatalogModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that are out of range, have a parent or belong to another model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const TCatalogRow &row = FCatalog.Row(index.row());
    // Every column of a row shows the full path, with native separators, as its tooltip.
    if (role == Qt::ToolTipRole)
        return QDir::toNativeSeparators(row.RecvFile);
    if (role == Qt::TextAlignmentRole)
        return index.column() == ColRecvFile ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // The display role gives formatted text; the edit role gives typed values, so sorting compares
    // numbers, dates and times rather than strings.
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case ColRecvId: return row.RecvId;
    case ColDate: {
        const QDate date = FetchTimeOfFile(row.RecvFile).date();
        return display ? QVariant(date.toString(DateFormat)) : QVariant(date);
    }
    case ColTime: {
        const QTime time = FetchTimeOfFile(row.RecvFile).time();
        return display ? QVariant(time.toString(TimeFormat)) : QVariant(time);
    }
    case ColReportNo: {
        const qint32 no = StatusOf(row.RecvFile).ReportNo;
        if (no < 0)
            return display ? QVariant(QString()) : QVariant(-1);
        // Zero-padded to six digits: report 42 shows as "000042". A missing number shows empty but
        // sorts as -1, before any number of 0 or more.
        return display ? QVariant(QStringLiteral("%1").arg(no, 6, 10, QLatin1Char('0'))) : QVariant(no);
    }
    case ColReportDate: {
        const QString text = StatusOf(row.RecvFile).ReportDate;
        return display ? QVariant(text) : QVariant(QDate::fromString(text, DateFormat));
    }
    case ColRecvFile:
        // The cell shows only the file name, while the editor starts from the full path.
        return display ? QVariant(QFileInfo(row.RecvFile).fileName()) : QVariant(row.RecvFile);
    default: return QVariant();
    }
}

QVariant TCatalogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and every other role fall back to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColRecvId: return ReportTexts.sRECV_ID;
    case ColDate: return ReportPageTexts.ListDate;
    case ColTime: return ReportPageTexts.ListTime;
    case ColReportNo: return ReportPageTexts.ListReportNo;
    case ColReportDate: return ReportPageTexts.ListReportDate;
    case ColRecvFile: return ReportTexts.sRECV_FILE;
    default: return QVariant();
    }
}

Qt::ItemFlags TCatalogModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Only the file column is editable; the other columns derive from the path or the catalogue.
    if (index.column() == ColRecvFile)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TCatalogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || index.column() != ColRecvFile)
        return false;
    const QString path = value.toString();
    // A tab, line feed or carriage return is refused before the catalogue is touched, and
    // SaveFailed reports it.
    if (path.contains(QLatin1Char('\t')) || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
        emit SaveFailed(ReportPageTexts.NameWithTab);
        return false;
    }
    // An unchanged path counts as success without writing the catalogue.
    if (path == FCatalog.Row(index.row()).RecvFile)
        return true;
    try {
        FCatalog.SetFile(index.row(), path);
    } catch (const EAppError &e) {
        emit SaveFailed(e.Message());
        return false;
    }
    // Any cached status for the new path is dropped, so its number and date are read from that
    // file. The whole row is announced as changed because the date, time, number and report date
    // all derive from the path.
    FStatus.remove(path);
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1),
                     {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole});
    return true;
}
