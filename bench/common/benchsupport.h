#pragma once
// Pieces shared by the transfer benchmarks.

#include "transfer/progresssink.h"

// The line the whole-table benchmarks emulate.
constexpr int LineRate = 115200;
constexpr int BitsPerByte = 10;  // start bit, 8 data bits, stop bit

// A progress sink that shows nothing.
class TQuietSink : public TProgressSink {
protected:
    void StatusShown(const QString &, bool) override {}
};
