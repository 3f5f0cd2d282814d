#pragma once
// The progress of an exchange on stderr: on a terminal one line that shows
// the step text and a bar of the packages, rewritten in place; otherwise
// (a log file, a pipe) one plain line per step. A failure text goes on a
// line of its own. Nobody is there to press OK: WaitUntilClosed closes at
// once.

#include "transfer/progresssink.h"

#include <cstdio>

class TConsoleProgress : public TProgressSink {
public:
    // stream: where to write (stderr); bar: draw the bar in place (a
    // terminal) or write plain lines.
    explicit TConsoleProgress(std::FILE *stream = stderr, bool bar = false);

    void WaitUntilClosed() override;
    // Ends the bar's line, if one is open, so that other output starts on a
    // line of its own.
    void EndLine();

    static bool IsTerminal(std::FILE *stream);

protected:
    void Closed() override;
    void StatusShown(const QString &text, bool isError) override;
    void CountsChanged(int current, int total) override;

private:
    void DrawBar();

    std::FILE *FStream;
    bool FBar;
    bool FLineOpen = false;
    int FLastWidth = 0;
};
