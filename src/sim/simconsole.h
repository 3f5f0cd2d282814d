#pragma once
// How the running simulator hears its surroundings: SIGINT, SIGTERM and
// SIGUSR1 delivered on the event loop (through a socket pair), and the lines
// typed on standard input.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

class TSimSignals : public QObject {
    Q_OBJECT
public:
    explicit TSimSignals(QObject *parent = nullptr);
    ~TSimSignals() override;
    // Installs the handlers; false when the socket pair cannot be made.
    bool Install();

signals:
    void Received(int signo);

private:
    std::unique_ptr<QSocketNotifier> FNotifier;
};

// Reads standard input line by line when it is a terminal or a pipe (a
// background job's /dev/null or a file would end the simulator at once).
class TSimStdin : public QObject {
    Q_OBJECT
public:
    // typed: one line, trimmed; it returns false to stop reading ("quit").
    // closed: standard input ended.
    TSimStdin(std::function<bool(const QString &)> typed, std::function<void()> closed,
              QObject *parent = nullptr);
    ~TSimStdin() override;
    // Starts reading; false when standard input is not watched.
    bool Start();

private:
    void Read();

    std::function<bool(const QString &)> FTyped;
    std::function<void()> FClosed;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QByteArray FTypedSoFar;  // input up to the next line end
};
