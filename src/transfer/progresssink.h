#pragma once
// Where a register exchange reports its progress: the progress dialog in the
// manager, stderr in the command line, a recorder in tests.
//
// The sink keeps the dialog's state (Running, Error shown, Closed) and the
// package counts; implementations only draw. While an exchange runs, its
// Cancel (a button, Ctrl+C) calls Cancel(), which ends the link's wait in
// progress through the cancel handler the exchange installs and closes the
// sink; from then on status texts are ignored and WaitUntilClosed returns at
// once, so a cancelled exchange ends quietly.

#include <QString>

#include <functional>

class TProgressSink {
public:
    enum TState { psRunning = 0, psErrorShown = 1, psClosed = 2 };

    virtual ~TProgressSink() = default;

    // Shows the sink for an exchange: both package counts 0, state Running.
    void Show();
    // Closes the sink (OK, or the exchange's success): state Closed.
    void Close();
    // The Cancel button: the cancel handler (the link's Cancel), then Close.
    void Cancel();

    // A running step (isError false) or a failure text (isError true). When
    // the sink is Closed nothing happens.
    void ShowStatus(const QString &text, bool isError = false);
    const QString &StatusText() const { return FStatus; }

    // Total packages: 0 or less shows 0; the current package goes back to 0.
    void SetMargin(int total);
    int Margin() const { return FMargin; }
    // Current package.
    void SetProgress(int current);
    int Progress() const { return FProgress; }

    // Returns when the user has read the failure and closed the sink (OK).
    // The default processes events until the state is Closed.
    virtual void WaitUntilClosed();

    TState State() const { return FState; }
    bool IsVisible() const { return FVisible; }

    // What Cancel does besides closing (the exchange sets the link's Cancel
    // here while it runs).
    void SetCancelHandler(std::function<void()> handler) { FCancelHandler = std::move(handler); }

protected:
    // Drawing, called after the state has changed.
    virtual void Shown() {}
    virtual void Closed() {}
    virtual void StatusShown(const QString &text, bool isError) = 0;
    virtual void CountsChanged(int current, int total) { (void)current; (void)total; }

private:
    TState FState = psClosed;
    bool FVisible = false;
    QString FStatus;
    int FMargin = 0;
    int FProgress = 0;
    std::function<void()> FCancelHandler;
};
