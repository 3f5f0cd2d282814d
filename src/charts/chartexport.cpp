/*
 * Turns a sales chart into the bytes of a file and writes them. SaveSalesChart takes the format
 * from the path's extension through FindChartFormat, builds the chart with MakeSalesChart, has
 * ChartBytes draw it and hands the bytes to SaveFileWhole. ChartBytes only borrows the chart: it
 * puts it in a scene of its own, lays it out at the size, draws it through a painter on an image,
 * SVG generator or PDF writer that all write into one buffer in memory, and takes it out of the
 * scene again.
 */
#include "charts/chartexport.h"

#include "base/errors.h"
#include "base/safefile.h"
#include "charts/charttexts.h"
#include "charts/saleschart.h"

#include <QBuffer>
#include <QChart>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

bool FindChartFormat(const QString &path, TChartFormat &format)
{
    // The text after the last dot, in lower case: "Sales.PNG" gives Png, while "chart.png.bak" or
    // a name with no dot gives false and leaves format as it was.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        format = TChartFormat::Png;
    else if (suffix == QLatin1String("svg"))
        format = TChartFormat::Svg;
    else if (suffix == QLatin1String("pdf"))
        format = TChartFormat::Pdf;
    else
        return false;
    return true;
}

QByteArray ChartBytes(QChart &chart, TChartFormat format, const QString &title, QSize size)
{
    // the chart laid out at the size in a scene of its own, given back after
    QGraphicsScene scene;
    // removeItem at the end takes the chart out again before the scene is destroyed, so the scene
    // does not delete a chart the caller owns.
    scene.addItem(&chart);
    chart.resize(size);
    // Activating the layout and sending the chart's posted layout requests now places the axes,
    // legend and plot area at the new size before anything is painted.
    chart.layout()->activate();
    QCoreApplication::sendPostedEvents(&chart, QEvent::LayoutRequest);
    // The scene covers exactly the chart's size, so source and target of each render are the same
    // rectangle.
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    const QRectF area(QPointF(0, 0), size);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case TChartFormat::Png: {
        // Filled with white first, so the PNG has a white background behind the chart.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, area, area);
        painter.end();
        image.save(&buffer, "PNG");
        break;
    }
    case TChartFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(area);
        svg.setTitle(title);
        QPainter painter(&svg);
        scene.render(&painter, area, area);
        painter.end();
        break;
    }
    case TChartFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setCreator(QCoreApplication::applicationName());
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
        QPainter painter(&pdf);
        // the chart fills the page's width and keeps its shape
        scene.render(&painter, QRectF(), area);
        painter.end();
        break;
    }
    }
    scene.removeItem(&chart);
    return bytes;
}

void SaveSalesChart(const TSalesFigures &figures, const QLocale &locale, const QString &path)
{
    // Only an initial value; FindChartFormat sets it, or the extension is refused.
    TChartFormat format = TChartFormat::Png;
    if (!FindChartFormat(path, format))
        throw EConvertError(ChartTexts.UnknownFormat.arg(QDir::toNativeSeparators(path)));
    const std::unique_ptr<QChart> chart = MakeSalesChart(figures, locale);
    // The chart is built only after the extension is accepted, and the SVG and PDF document get
    // the same title the chart shows.
    SaveFileWhole(path, ChartBytes(*chart, format, SalesChartTitle(figures.Query)));
}
