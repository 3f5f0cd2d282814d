/*
 * Passes a progress sink's status and counts to a stdio stream, either as one line redrawn after a
 * carriage return or as one line per status. FLineOpen and FLastWidth track the redrawn line, so
 * that EndLine and error texts start on fresh lines.
 */
#include "cli/consoleprogress.h"

#include <QByteArray>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {
constexpr int BarWidth = 30;
}

TConsoleProgress::TConsoleProgress(std::FILE *stream, bool bar) : FStream(stream), FBar(bar) {}

bool TConsoleProgress::IsTerminal(std::FILE *stream) { return isatty(fileno(stream)) != 0; }

void TConsoleProgress::WaitUntilClosed() { Close(); }

void TConsoleProgress::EndLine()
{
    if (FLineOpen) {
        std::fputc('\n', FStream);
        std::fflush(FStream);
    }
    FLineOpen = false;
    FLastWidth = 0;
}

void TConsoleProgress::Closed() { EndLine(); }

void TConsoleProgress::StatusShown(const QString &text, bool isError)
{
    if (isError) {
        EndLine();
        std::fprintf(FStream, "%s\n", text.toLocal8Bit().constData());
        std::fflush(FStream);
        return;
    }
    if (FBar) {
        DrawBar();
        return;
    }
    std::fprintf(FStream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(FStream);
}

void TConsoleProgress::CountsChanged(int current, int total)
{
    (void)current;
    (void)total;
    // The bar takes its numbers from Progress and Margin, not from the arguments, and it is drawn
    // only while a visible, running step has text to show.
    if (FBar && IsVisible() && State() == psRunning && !StatusText().isEmpty())
        DrawBar();
}

void TConsoleProgress::DrawBar()
{
    QByteArray line = StatusText().toLocal8Bit();
    const int total = Margin();
    if (total > 0) {
        const int current = qBound(0, Progress(), total);
        // The product is taken in 64 bits so that it cannot overflow; for example, 7 of 20
        // packages fill 7*30/20 = 10 cells.
        const int filled = static_cast<int>(qint64(current) * BarWidth / total);
        line += " [" + QByteArray(filled, '#') + QByteArray(BarWidth - filled, '-') + "] "
                + QByteArray::number(current) + '/' + QByteArray::number(total);
    }
    const int width = static_cast<int>(line.size());
    // Pads with spaces to the previous width, so that a shorter line covers the tail of the longer
    // line it replaces.
    if (width < FLastWidth)
        line += QByteArray(FLastWidth - width, ' ');
    FLastWidth = width;
    std::fprintf(FStream, "\r%s", line.constData());
    std::fflush(FStream);
    FLineOpen = true;
}
