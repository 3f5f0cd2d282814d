#pragma once
// A sales chart written to a file: a PNG image, an SVG drawing or a PDF page,
// chosen by the file's extension, for the owner's monthly e-mail or a print.

#include "charts/salesfigures.h"

#include <QByteArray>
#include <QLocale>
#include <QSize>
#include <QString>

class QChart;

enum class TChartFormat { Png, Svg, Pdf };
// The format of path's extension (.png, .svg, .pdf, any case); false for another.
bool FindChartFormat(const QString &path, TChartFormat &format);

// The size a chart is drawn at into a file (in pixels; a PDF page keeps its shape).
constexpr QSize ChartFileSize{1400, 800};

// The chart drawn at size in the format's bytes; title names the SVG and
// PDF document. The chart must not be shown in a view.
QByteArray ChartBytes(QChart &chart, TChartFormat format, const QString &title, QSize size = ChartFileSize);

// Writes the chart of the figures to path whole (the format from its
// extension). Throws EConvertError for another extension and EFileError
// naming the file when it cannot be written.
void SaveSalesChart(const TSalesFigures &figures, const QLocale &locale, const QString &path);
