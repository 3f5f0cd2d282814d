/*
 * Keeps the exchange's state and package counts, then calls the drawing hook, so every change
 * passes through here before it is drawn.
 */
#include "transfer/progresssink.h"

#include <QCoreApplication>
#include <QEventLoop>

void TProgressSink::Show()
{
    FState = psRunning;
    FVisible = true;
    FMargin = 0;
    FProgress = 0;
    CountsChanged(0, 0);
    Shown();
}

void TProgressSink::Close()
{
    FState = psClosed;
    // Closed is drawn once per Show; a second Close only sets the state.
    if (FVisible) {
        FVisible = false;
        Closed();
    }
}

void TProgressSink::Cancel()
{
    if (FCancelHandler)
        FCancelHandler();
    Close();
}

void TProgressSink::ShowStatus(const QString &text, bool isError)
{
    if (FState == psClosed)
        return;
    FStatus = text;
    FState = isError ? psErrorShown : psRunning;
    StatusShown(text, isError);
}

void TProgressSink::SetMargin(int total)
{
    FMargin = total > 0 ? total : 0;
    FProgress = 0;
    CountsChanged(FProgress, FMargin);
}

void TProgressSink::SetProgress(int current)
{
    FProgress = current;
    CountsChanged(FProgress, FMargin);
}

void TProgressSink::WaitUntilClosed()
{
    // Nested event processing sleeps until events arrive, so OK or Cancel can close the sink.
    while (FState != psClosed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
