#pragma once
// What the report page tests need around a page: a host that records the
// boxes and answers them, prints to a PDF file, fetches from the simulated
// register on an in-process line, and keeps its own report store; and a
// canvas that records what the drawing asks for.

#include "base/errors.h"
#include "base/textcodec.h"
#include "common/testsupport.h"
#include "items/itemtables.h"
#include "reports/reportform.h"
#include "reports/tillrollpainter.h"
#include "transfer/exchangesupport.h"

#include <QPrinter>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TTestReportHost : public TReportHost {
public:
    // The store works in the context's program folder with its codec (the
    // context must outlive the host).
    // The store's clock moves on when the store waits for the next second of
    // a report's name, instead of sleeping.
    explicit TTestReportHost(const TRunContext &context)
        : FStore(context, TReportClock{[this] { return FNow; }, [this](int ms) { FNow = FNow.addMSecs(ms); }})
    {
        FStore.CreateWorkFolders();
    }

    QStringList Shown;             // "info:CAPTION:TEXT", "error:TEXT", "confirm:CAPTION:TEXT"
    bool Answer = true;            // of Confirm
    QString PdfFile;               // where ChoosePrinter sends the print; empty: cancel
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;  // as the user left it in the dialog
    std::function<TFetchResult(TReportPage)> OnUpload;
    QStringList Results;           // what the status bar was told

    void RunCommand(const std::function<void()> &command) override
    {
        try {
            command();
        } catch (const EAppError &e) {
            Error(e.Message());
        }
    }
    void Information(const QString &text, const QString &caption) override
    {
        Shown << QStringLiteral("info:%1:%2").arg(caption, text);
    }
    void Error(const QString &text) override { Shown << QStringLiteral("error:") + text; }
    bool Confirm(const QString &text, const QString &caption) override
    {
        Shown << QStringLiteral("confirm:%1:%2").arg(caption, text);
        return Answer;
    }
    bool ChoosePrinter(QPrinter &printer) override
    {
        if (PdfFile.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PdfFile);
        printer.setPageOrientation(Orientation);
        return true;
    }
    TFetchResult Upload(TReportPage page) override { return OnUpload ? OnUpload(page) : TFetchResult{}; }
    TReportStore &Store() override { return FStore; }
    void ShowResult(const QString &text) override { Results << text; }
    void RecyclingReportRead(const TRecyTable &table) override { RecyclingRead << table; }

    QList<TRecyTable> RecyclingRead;  // the entries each recycling Show handed over

private:
    QDateTime FNow = QDateTime::currentDateTime();
    TReportStore FStore;
};

// Records each request as a line of text. Fixed metrics: a line of 9-point
// text is 14 pixels high and each character 7 wide (a hyphen 5); 12 points:
// 19 and 10; other sizes as wide as 12 points in proportion.
//   "fill X,Y WxH"
//   "SIZE[b] TOP+HEIGHT LEFT..RIGHT L|R|C TEXT"   (RIGHT just outside)
//   "page"
class TRecordingCanvas : public TRollCanvas {
public:
    QStringList Ops;

    void FillWhite(const QRect &r) override
    {
        Ops << QStringLiteral("fill %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    void SetFont(int pointSize, bool bold) override
    {
        FSize = pointSize;
        FBold = bold;
    }
    int TextHeight(const QString &) override { return FSize == 12 ? 19 : 14; }
    // 9 points: 7 a character (5 a hyphen); 12 points: 10; other sizes in proportion to 12
    int TextWidth(const QString &text) override
    {
        const int hyphens = int(text.count(QLatin1Char('-')));
        const int others = int(text.size()) - hyphens;
        if (FSize == 9)
            return others * 7 + hyphens * 5;
        return (others + hyphens) * FSize * 10 / 12;
    }
    void DrawText(const QRect &r, Qt::Alignment align, const QString &text) override
    {
        const char *a = align == Qt::AlignLeft ? "L" : align == Qt::AlignRight ? "R" : align == Qt::AlignHCenter ? "C" : "?";
        Ops << QStringLiteral("%1%2 %3+%4 %5..%6 %7 %8")
                   .arg(FSize)
                   .arg(FBold ? "b" : "")
                   .arg(r.y())
                   .arg(r.height())
                   .arg(r.x())
                   .arg(r.x() + r.width())
                   .arg(QLatin1String(a), text);
    }
    void NewPage() override { Ops << QStringLiteral("page"); }

    // The texts drawn, without geometry: "L TEXT", "R TEXT", "C TEXT".
    QStringList Texts() const
    {
        QStringList texts;
        for (const QString &op : Ops) {
            const QStringList parts = op.split(QLatin1Char(' '));
            if (parts.size() >= 4 && parts.at(0).at(0).isDigit())
                texts << op.section(QLatin1Char(' '), 3);
        }
        return texts;
    }

private:
    int FSize = 0;
    bool FBold = false;
};

// n till-roll lines with one left text each: "L001", "L002", ...
inline QList<TTillLine> NumberedLines(int n)
{
    QList<TTillLine> lines;
    for (int i = 1; i <= n; ++i) {
        TTillLine line;
        line.Left = QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
        lines << line;
    }
    return lines;
}

// A program folder, a host around it, the decimal point in the folder's
// context and a fresh recycling table for each test; AddRow puts a report
// file (or none) in a page's catalogue and makes it the current row.
class TReportPageTest : public ::testing::Test {
protected:
    TTempProgramDir Dir;
    TTestReportHost Host{Dir.Context};

    void SetUp() override { Dir.Context.Codec.SetDecimalSeparator(QLatin1Char('.')); }
    void TearDown() override { ResetRecyTable(TTextCodec::LocaleSeparator()); }

    QString AddRow(TReportForm &page, const QString &name, const QByteArray *bytes = nullptr)
    {
        const QString path = Dir.File(name);
        if (bytes)
            Dir.Write(name, *bytes);
        Host.Store().Catalog(PageCatalog(page.Page())).Append(path);
        page.Catalog()->Reload();
        page.SetCurrentRow(page.Catalog()->rowCount() - 1);
        return path;
    }
    template <class Page>
    std::unique_ptr<Page> Open()
    {
        auto page = std::make_unique<Page>(Host);
        page->OpenCatalog();
        return page;
    }
};
