/*
 * Builds the Sales page's controls and keeps the chart in step with them. Any change of chart,
 * range, dates, register or ranking reaches Redraw, which loads the figures for Query() and swaps
 * in a new chart. FQuiet is the shared guard: while the page sets its own controls (texts,
 * presets, SetQuery, the register list), their signals do not draw, so one change gives one
 * archive read. Archive errors are caught here; the reason goes into lblError and the query's
 * chart is drawn with no figures. Save as writes FFigures, the figures last shown, through the
 * replaceable dialog and message functions.
 */
#include "charts/salespage.h"

#include "archive/archivelocation.h"
#include "base/errors.h"
#include "charts/chartexport.h"
#include "charts/charttexts.h"
#include "charts/saleschart.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// The label gets its text in SetTexts; the buddy makes its shortcut focus the field.
QLabel *BuddyLabel(QWidget *buddy)
{
    auto *label = new QLabel;
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TSalesPage::TSalesPage(std::function<const TArchive &()> archive, std::function<QChar()> separator, QWidget *parent)
    : QWidget(parent), FArchive(std::move(archive)), FSeparator(std::move(separator))
{
    setObjectName(QStringLiteral("SalesPage"));
    cbChart = new QComboBox;
    cbChart->setObjectName(QStringLiteral("cbChart"));
    cbRange = new QComboBox;
    cbRange->setObjectName(QStringLiteral("cbRange"));
    edFrom = new QDateEdit;
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edTo = new QDateEdit;
    edTo->setObjectName(QStringLiteral("edTo"));
    for (QDateEdit *edit : {edFrom, edTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    cbRegister = new QComboBox;
    cbRegister->setObjectName(QStringLiteral("cbRegister"));
    cbRegister->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbBy = new QComboBox;
    cbBy->setObjectName(QStringLiteral("cbBy"));
    btnSaveAs = new QPushButton;
    btnSaveAs->setObjectName(QStringLiteral("btnSaveAs"));
    lblError = new QLabel;
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblError->hide();
    ChartView = new QChartView;
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);

    auto *bar = new QHBoxLayout;
    // FLabels takes one label per field in this order, and SetTexts gives them their texts by the
    // same index, so both lists must stay in step.
    for (QWidget *field : std::initializer_list<QWidget *>{cbChart, cbRange, edFrom, edTo, cbRegister, cbBy}) {
        FLabels << BuddyLabel(field);
        bar->addWidget(FLabels.last());
        bar->addWidget(field);
    }
    bar->addStretch();
    bar->addWidget(btnSaveAs);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(lblError);
    layout->addWidget(ChartView, 1);

    GetSaveFileName = [this] { return AskFileName(); };
    ShowResult = [](const QString &) {};
    ShowError = [this](const QString &text) { QMessageBox::warning(this, QString(), text); };

    // this month, drawn when the page is opened (Refresh); the controls'
    // signals are connected below
    SetTexts();
    // No signal is connected yet, so this sets the range and dates without drawing.
    cbRange->setCurrentIndex(int(TRangePreset::ThisMonth));
    const auto [from, to] = PresetRange(TRangePreset::ThisMonth, QDate::currentDate());
    edFrom->setDate(from);
    edTo->setDate(to);

    // Every control change goes through this check, so the page's own settings of its controls are
    // not drawn.
    const auto redraw = [this] {
        if (!FQuiet)
            Redraw();
    };
    connect(cbChart, &QComboBox::currentIndexChanged, this, [this, redraw] {
        // The revenue or quantity choice counts only for the top PLU chart.
        cbBy->setEnabled(cbChart->currentIndex() == int(TSalesChart::TopPLU));
        redraw();
    });
    connect(cbRange, &QComboBox::currentIndexChanged, this, [this] { ApplyPreset(); });
    // a date typed or picked makes the range the fields' own
    const auto dateChanged = [this, redraw] {
        if (FQuiet)
            return;
        {
            // With FQuiet set, switching the range box to Custom does not make ApplyPreset reset
            // the dates just typed or draw a second time.
            const QScopedValueRollback<bool> quiet(FQuiet, true);
            cbRange->setCurrentIndex(int(TRangePreset::Custom));
        }
        redraw();
    };
    connect(edFrom, &QDateEdit::dateChanged, this, dateChanged);
    connect(edTo, &QDateEdit::dateChanged, this, dateChanged);
    connect(cbRegister, &QComboBox::currentIndexChanged, this, redraw);
    connect(cbBy, &QComboBox::currentIndexChanged, this, redraw);
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { SaveAs(); });
    // SetTexts has left the chart box on Daily (index 0), so By starts disabled.
    cbBy->setEnabled(false);
}

TSalesPage::~TSalesPage() = default;

QChart *TSalesPage::Chart() const { return ChartView->chart(); }

void TSalesPage::SetTexts()
{
    // Refilling the boxes emits currentIndexChanged; quiet keeps that from drawing or applying a
    // preset.
    const QScopedValueRollback<bool> quiet(FQuiet, true);
    const QStringList labels{ChartTexts.ChartLabel, ChartTexts.RangeLabel,    ChartTexts.FromLabel,
                             ChartTexts.ToLabel,    ChartTexts.RegisterLabel, ChartTexts.ByLabel};
    for (int i = 0; i < FLabels.size(); ++i)
        FLabels[i]->setText(labels.value(i));
    // The box keeps its choice across a language change; a box that was empty (index -1) ends on
    // its first item.
    const auto fill = [](QComboBox *box, const QStringList &items) {
        const int current = box->currentIndex();
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(std::max(current, 0));
    };
    QStringList charts;
    for (int c = 0; c < SalesChartCount; ++c)
        // the top PLUs by revenue or by quantity, as By says
        charts << (TSalesChart(c) == TSalesChart::TopPLU ? ChartTexts.TopName.arg(TopPLUChartCount)
                                                         : SalesChartName(TSalesChart(c), true));
    fill(cbChart, charts);
    fill(cbRange, {ChartTexts.ThisWeek, ChartTexts.ThisMonth, ChartTexts.LastMonth, ChartTexts.ThisYear,
                   ChartTexts.FromTo});
    fill(cbBy, {ChartTexts.Revenue, ChartTexts.Quantity});
    // Item 0 always stands for all registers and the archive's names follow it, so only its text
    // is renewed.
    if (cbRegister->count() == 0)
        cbRegister->addItem(ChartTexts.AllRegisters);
    else
        cbRegister->setItemText(0, ChartTexts.AllRegisters);
    btnSaveAs->setText(ChartTexts.SaveAs);
}

void TSalesPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        SetTexts();
        // Drawn again so the chart's own texts follow the new language.
        Redraw();
    }
}

bool TSalesPage::FillRegisters()
{
    // Index 0 (all registers) is kept as an empty name.
    const QString current = cbRegister->currentIndex() > 0 ? cbRegister->currentText() : QString();
    QStringList names;
    try {
        names = ArchiveRegisters(FArchive());
    } catch (const EArchiveError &e) {
        // the register chosen stays in the list for when the archive is back
        DrawWithout(e.Message());
        return false;
    }
    const QScopedValueRollback<bool> quiet(FQuiet, true);
    while (cbRegister->count() > 1)
        cbRegister->removeItem(1);
    cbRegister->addItems(names);
    // indexOf gives -1 for a register no longer listed, so the choice falls back to index 0; a
    // name at position 2 of names becomes index 3.
    cbRegister->setCurrentIndex(std::max(0, int(names.indexOf(current)) + 1));
    return true;
}

void TSalesPage::ApplyPreset()
{
    if (FQuiet)
        return;
    // The range box is filled in the enum's order, so its index is the preset.
    const auto preset = TRangePreset(cbRange->currentIndex());
    if (preset != TRangePreset::Custom) {
        const auto [from, to] = PresetRange(preset, QDate::currentDate());
        // Without quiet, each date set would fire dateChanged, switch the box to Custom and draw,
        // twice.
        const QScopedValueRollback<bool> quiet(FQuiet, true);
        edFrom->setDate(from);
        edTo->setDate(to);
    }
    Redraw();
}

void TSalesPage::Refresh()
{
    // an archive that did not open is not asked a second time for the same
    // opening (a server that is down makes each try wait for its timeout)
    if (FillRegisters())
        Redraw();
}

TSalesQuery TSalesPage::Query() const
{
    TSalesQuery query;
    // max turns the -1 of an empty box into the first chart.
    query.Chart = TSalesChart(std::max(0, cbChart->currentIndex()));
    query.From = edFrom->date();
    query.To = edTo->date();
    if (cbRegister->currentIndex() > 0)
        query.Register = cbRegister->currentText();
    // Index 0, or no choice, ranks by revenue.
    query.ByRevenue = cbBy->currentIndex() <= 0;
    return query;
}

void TSalesPage::SetQuery(const TSalesQuery &query)
{
    const QScopedValueRollback<bool> quiet(FQuiet, true);
    cbChart->setCurrentIndex(int(query.Chart));
    cbRange->setCurrentIndex(int(TRangePreset::Custom));
    edFrom->setDate(query.From);
    edTo->setDate(query.To);
    // a register not listed yet stays chosen when Refresh lists them
    if (!query.Register.isEmpty() && cbRegister->findText(query.Register) < 1)
        cbRegister->addItem(query.Register);
    cbRegister->setCurrentIndex(query.Register.isEmpty() ? 0 : cbRegister->findText(query.Register));
    cbBy->setCurrentIndex(query.ByRevenue ? 0 : 1);
}

void TSalesPage::Redraw()
{
    try {
        const TSalesFigures figures = LoadSalesFigures(FArchive(), Query());
        lblError->hide();
        ShowFigures(figures);
    } catch (const EArchiveError &e) {
        DrawWithout(e.Message());
    }
}

void TSalesPage::DrawWithout(const QString &reason)
{
    lblError->setText(ChartTexts.ArchiveUnreadable.arg(reason));
    lblError->show();
    // Default figures have empty lists, so the chart comes out empty but still carries the query's
    // name and range.
    TSalesFigures nothing;
    nothing.Query = Query();
    ShowFigures(nothing);
}

void TSalesPage::ShowFigures(const TSalesFigures &figures)
{
    FFigures = figures;
    std::unique_ptr<QChart> chart = MakeSalesChart(FFigures, ChartLocale(FSeparator()));
    QChart *old = ChartView->chart();
    ChartView->setChart(chart.release());
    // setChart leaves the chart it replaces to its caller, so the old one is deleted once the new
    // one is shown.
    delete old;
}

QString TSalesPage::AskFileName()
{
    // The chosen filter's position picks the suffix below, so the filters must be listed as PNG,
    // SVG and PDF in that order.
    const QStringList filters = ChartTexts.SaveFilter.split(QStringLiteral(";;"));
    QString filter = filters.value(0);
    // The suggested name is the chart's word, its first day and its last day, from the figures
    // shown.
    const QString suggested = QStringLiteral("%1-%2-%3.png")
                                  .arg(SalesChartWord(FFigures.Query.Chart), FFigures.Query.From.toString(Qt::ISODate),
                                       FFigures.Query.To.toString(Qt::ISODate));
    QString path = QFileDialog::getSaveFileName(this, ChartTexts.SaveTitle, suggested, ChartTexts.SaveFilter, &filter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        static const char *const Suffixes[] = {".png", ".svg", ".pdf"};
        // A name typed without an extension takes the chosen filter's; a filter that is not found
        // (-1) is clamped to PNG.
        path += QLatin1String(Suffixes[std::clamp(int(filters.indexOf(filter)), 0, 2)]);
    }
    return path;
}

// Writes FFigures, the figures last drawn, so the file shows what the page shows without reading
// the archive again.
void TSalesPage::SaveTo(const QString &path) const { SaveSalesChart(FFigures, ChartLocale(FSeparator()), path); }

void TSalesPage::SaveAs()
{
    const QString path = GetSaveFileName();
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        SaveTo(path);
        ShowResult(ChartTexts.Saved.arg(QDir::toNativeSeparators(path)));
    } catch (const EAppError &e) {
        // The failure goes to the error box instead of leaving the click handler.
        ShowError(ChartTexts.SaveFailed.arg(e.Message()));
    }
}
