#include "reports/archiverangedlg.h"

#include "base/dialogbuttons.h"
#include "base/dialoglook.h"
#include "reports/reportpagetexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// ISO dates: the same form as the periods of the sums, and one no reader
// takes for another day.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QDateEdit *DateField(QWidget *parent, const char *name, const QDate &date)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(DateFormat);
    return edit;
}

}  // namespace

QStringList ArchiveGroupings()
{
    return {QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"), QStringLiteral("register")};
}

QString ArchiveGroupingText(const QString &by)
{
    const TReportPageTexts &t = ReportPageTexts;
    const QStringList texts{t.ByDay, t.ByWeek, t.ByMonth, t.ByRegister};
    return texts.value(int(ArchiveGroupings().indexOf(by)), by);
}

TArchiveQuery DefaultArchiveQuery(const QDate &today)
{
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addDays(first.daysInMonth() - 1), QStringLiteral("day")};
}

TArchiveRangeDlg::TArchiveRangeDlg(const TArchiveQuery &start, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ArchiveRangeDlg"));
    const TReportPageTexts &t = ReportPageTexts;
    setWindowTitle(t.ArchiveRangeTitle);
    edFrom = DateField(this, "edFrom", start.From);
    edTo = DateField(this, "edTo", start.To);
    cbBy = new QComboBox(this);
    cbBy->setObjectName(QStringLiteral("cbBy"));
    for (const QString &by : ArchiveGroupings())
        cbBy->addItem(ArchiveGroupingText(by), by);
    cbBy->setCurrentIndex(std::max(0, cbBy->findData(start.By)));

    auto *form = new QFormLayout;
    form->addRow(t.ArchiveFrom, edFrom);
    form->addRow(t.ArchiveTo, edTo);
    form->addRow(t.ArchiveBy, cbBy);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this, OKBtn, CancelBtn));
    OKBtn->setDefault(true);
    // A range that runs backwards cannot be taken. The other date is left
    // alone while one is typed: its digits pass through dates on the way.
    const auto check = [this] { OKBtn->setEnabled(edFrom->date() <= edTo->date()); };
    connect(edFrom, &QDateEdit::dateChanged, this, check);
    connect(edTo, &QDateEdit::dateChanged, this, check);
    check();
    edFrom->setFocus();
    // room for the whole title beside the window manager's buttons (the
    // layout decides the dialog's size)
    const int titleWidth =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle()) + 160;
    layout->addSpacerItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    SetDialogLook(this);
}

TArchiveQuery TArchiveRangeDlg::Query() const
{
    return {edFrom->date(), edTo->date(), cbBy->currentData().toString()};
}
