#pragma once
// The report panel's Sales page: one of the sales charts of the archive, for
// a range (this week, this month, last month, this year, or from - to) and
// one register or all, drawn again whenever one of them changes; Save as...
// writes the chart as PNG, SVG or PDF.

#include "charts/salesfigures.h"

#include <QWidget>

#include <functional>
#include <memory>

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class TSalesPage : public QWidget {
    Q_OBJECT
public:
    // archive() gives the archive to ask (it throws EArchiveError when it
    // cannot be opened); separator() the decimal separator of the numbers.
    TSalesPage(std::function<const TArchive &()> archive, std::function<QChar()> separator,
               QWidget *parent = nullptr);
    ~TSalesPage() override;

    // Reads the archive's registers again and draws the chart: when the page
    // is opened (new reports may have come in since).
    void Refresh();

    TSalesQuery Query() const;
    // Sets the controls to query (its range as from - to) without drawing;
    // Refresh draws it.
    void SetQuery(const TSalesQuery &query);
    const TSalesFigures &Figures() const { return FFigures; }
    QChart *Chart() const;
    // Writes the chart shown to path (format from its extension); throws
    // EConvertError or EFileError.
    void SaveTo(const QString &path) const;

    // The Save as... file dialog (returns the path, empty when cancelled),
    // the status bar and the error box; tests replace them.
    std::function<QString()> GetSaveFileName;
    std::function<void(const QString &)> ShowResult;
    std::function<void(const QString &)> ShowError;

    QComboBox *cbChart, *cbRange, *cbRegister, *cbBy;
    QDateEdit *edFrom, *edTo;
    QPushButton *btnSaveAs;
    QChartView *ChartView;
    QLabel *lblError;   // why the archive gave nothing

protected:
    void changeEvent(QEvent *event) override;

private:
    void SetTexts();
    // Lists the archive's registers; false (and the reason on the page) when
    // the archive cannot be opened.
    bool FillRegisters();
    // The chart of the query with nothing from the archive: why in lblError.
    void DrawWithout(const QString &reason);
    // figures become the page's, and their chart the one shown
    void ShowFigures(const TSalesFigures &figures);
    void ApplyPreset();
    void Redraw();
    void SaveAs();
    QString AskFileName();

    std::function<const TArchive &()> FArchive;
    std::function<QChar()> FSeparator;
    TSalesFigures FFigures;
    QList<QLabel *> FLabels;
    bool FQuiet = false;   // while the page sets its own controls
};
