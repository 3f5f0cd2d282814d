#pragma once
// Readable values in failure messages of the spreadsheet tests.

#include "sheets/itemsheets.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const TCellError &e, std::ostream *os)
{
    *os << "{line " << e.Line << ", " << e.Column.toStdString() << ": \"" << e.Value.toStdString() << "\" ("
        << e.Accepts.toStdString() << ")}";
}
