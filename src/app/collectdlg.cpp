/*
 * Shows the record of the last report collection: a bold summary line, the start and end times, a
 * read-only table with one row per register, and a list of archive check findings. The constructor
 * only creates and lays out the widgets. SetRun fills them from a TCollectRun and also sets every
 * caption, so the dialog shows nothing useful before SetRun is called. The helpers in the unnamed
 * namespace turn an entry's kinds, times and outcome into the words of AppTexts and
 * ReportPageTexts.
 */
#include "app/collectdlg.h"

#include "app/apptexts.h"
#include "base/dialoglook.h"
#include "base/runcontext.h"
#include "reports/collectlog.h"
#include "reports/reportpagetexts.h"
#include "transfer/transfertexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A kind of report as the command line names it, as the report pages call it.
QString KindName(const QString &kind)
{
    // Kinds are matched without regard to case, so "PLU" and "plu" give the same sheet name. An
    // unknown kind is shown as written.
    const QString k = kind.toLower();
    if (k == QLatin1String("plu"))
        return ReportPageTexts.SheetPLU;
    if (k == QLatin1String("dept"))
        return ReportPageTexts.SheetDepartment;
    if (k == QLatin1String("recy"))
        return ReportPageTexts.SheetRecycling;
    if (k == QLatin1String("daily"))
        return ReportPageTexts.SheetDaily;
    if (k == QLatin1String("cashier"))
        return ReportPageTexts.SheetCashier;
    if (k == QLatin1String("cash"))
        return ReportPageTexts.SheetCash;
    return kind;
}

// The text is empty when either time is missing, and an end before the start counts as zero
// seconds. For example, 125 s gives "2 min 5 s" and 59 s gives "59 s".
QString DurationText(const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid())
        return QString();
    const qint64 s = qMax<qint64>(0, start.secsTo(end));
    return s >= 60 ? AppTexts.CollectMinutes.arg(s / 60).arg(s % 60) : AppTexts.CollectSeconds.arg(s);
}

QString ResultText(const TCollectEntry &e)
{
    // A complete entry is shown as OK whatever its Outcome says. Otherwise only the outcome
    // "cancelled" reads as cancelled and every other outcome as failed. A non-empty Failure is
    // appended as "word: reason".
    if (e.Complete())
        return AppTexts.CollectResultOk;
    const QString how = e.Outcome == QLatin1String("cancelled") ? AppTexts.CollectResultCancelled
                                                                : AppTexts.CollectResultFailed;
    return e.Failure.isEmpty() ? how : AppTexts.CollectResultReason.arg(how, e.Failure);
}

// An invalid time gives an empty cell rather than Qt's text for an invalid moment.
QString MomentText(const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); }

}  // namespace

TCollectDlg::TCollectDlg(const TRunContext &context, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CollectDlg"));
    SetListDialogLook(this, QStringLiteral("CollectDlg"), context.SettingsFile());
    SummaryLabel = new QLabel;
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    QFont bold = SummaryLabel->font();
    bold.setBold(true);
    SummaryLabel->setFont(bold);
    SummaryLabel->setWordWrap(true);
    TimesLabel = new QLabel;
    TimesLabel->setObjectName(QStringLiteral("TimesLabel"));
    // Columns are addressed through colReports, colTries and colResult below. The table cannot be
    // edited, selects whole rows and hides the row numbers.
    RegisterTable = new QTableWidget(0, ColumnCount);
    RegisterTable->setObjectName(QStringLiteral("RegisterTable"));
    RegisterTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RegisterTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    RegisterTable->verticalHeader()->setVisible(false);
    RegisterTable->setWordWrap(false);  // a reason on one line, whole under the mouse
    // Rows are fixed at one text line plus 8 pixels, matching the no-wrap setting above.
    RegisterTable->verticalHeader()->setDefaultSectionSize(RegisterTable->fontMetrics().height() + 8);
    RegisterTable->horizontalHeader()->setStretchLastSection(true);
    FindingsLabel = new QLabel;
    FindingsLabel->setObjectName(QStringLiteral("FindingsLabel"));
    FindingsList = new QListWidget;
    FindingsList->setObjectName(QStringLiteral("FindingsList"));
    FindingsLabel->setBuddy(FindingsList);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    CloseBtn = buttons->button(QDialogButtonBox::Close);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // The only button is Close, which rejects, so the dialog never ends with accept.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLabel);
    layout->addWidget(TimesLabel);
    layout->addWidget(RegisterTable, 3);
    layout->addWidget(FindingsLabel);
    layout->addWidget(FindingsList, 1);
    layout->addWidget(buttons);
}

void TCollectDlg::SetRun(const TCollectRun &run, const QDateTime &now)
{
    // the texts are read now: the language file may have changed them
    setWindowTitle(AppTexts.CollectTitle);
    // The Close caption is taken from the transfer texts, not from AppTexts.
    CloseBtn->setText(TransferTexts.CloseButton);
    // The headings are listed in the same order as the six cells built for each row below.
    RegisterTable->setHorizontalHeaderLabels({AppTexts.CollectRegisterHead, AppTexts.CollectReportsHead,
                                              AppTexts.CollectStartHead, AppTexts.CollectTimeHead,
                                              AppTexts.CollectTriesHead, AppTexts.CollectResultHead});
    FindingsLabel->setText(AppTexts.CollectFindingsHead);

    SummaryLabel->setText(CollectStatusLine(run, now));
    // An end on the start's day shows only the clock time, e.g. "14:05". An end on another day
    // shows the full moment, and a missing end gives an empty text.
    const QString end = run.End.isValid() && run.End.date() == run.Start.date()
                            ? run.End.toString(QStringLiteral("HH:mm"))
                            : MomentText(run.End);
    TimesLabel->setText(AppTexts.CollectTimes.arg(MomentText(run.Start), end));

    const QIcon failedIcon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // The row count is set before filling, so setItem has a row for every entry.
    RegisterTable->setRowCount(int(run.Registers.size()));
    int row = 0;
    for (const TCollectEntry &e : run.Registers) {
        QStringList missing;
        // The kinds that were asked for but not fetched are named as the report pages name them,
        // for the tooltip on the Reports cell.
        for (const QString &kind : e.Kinds)
            if (!e.Fetched.contains(kind))
                missing << KindName(kind);
        // The Reports cell counts fetched kinds against requested ones, e.g. 4 of 6 kinds gives "4
        // of 6".
        const QStringList cells = {e.Register,
                                   AppTexts.CollectReportsOf.arg(e.Fetched.size()).arg(e.Kinds.size()),
                                   e.Start.isValid() ? e.Start.toString(QStringLiteral("HH:mm:ss")) : QString(),
                                   DurationText(e.Start, e.End),
                                   QString::number(e.Tries),
                                   ResultText(e)};
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells[col]);
            // The two number columns are right-aligned.
            if (col == colReports || col == colTries)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (col == colReports && !missing.isEmpty())
                item->setToolTip(ReportPageTexts.NotFetched.arg(missing.join(QStringLiteral(", "))));
            if (col == colResult) {
                // The result is repeated as a tooltip because rows do not wrap and a long reason
                // may be cut off. The warning icon marks any incomplete entry, whether failed or
                // cancelled.
                item->setToolTip(cells[col]);
                if (!e.Complete())
                    item->setIcon(failedIcon);
            }
            RegisterTable->setItem(row, col, item);
        }
        ++row;
    }
    // Columns are sized after all rows are filled. A current cell is set only when the table has a
    // row.
    RegisterTable->resizeColumnsToContents();
    if (row > 0)
        RegisterTable->setCurrentCell(0, 0);
    RegisterTable->setFocus();

    // an archive check that found nothing, or no archive, shows no list
    FindingsList->clear();
    // Clearing first keeps a second SetRun from adding to the findings of an earlier run.
    FindingsList->addItems(run.Findings);
    FindingsLabel->setVisible(!run.Findings.isEmpty());
    FindingsList->setVisible(!run.Findings.isEmpty());
}
