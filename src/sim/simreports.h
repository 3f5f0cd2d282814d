#pragma once
// The bytes a report fetch stores for a register as it is now, without the
// line: its status block followed by the blocks the fetch reads. For tests
// and benchmarks that need many days of reports at once.

#include "sim/simregister.h"

#include <QByteArray>

enum class TSimReport { Daily, PLU, Department, Recycling };

// Daily: also the cashier and cash reports (the same read).
QByteArray SimReportBytes(const TSimRegister &reg, TSimReport kind);
