#pragma once
// The text the benchmarks read and write: windows-1250 and '.' as the
// decimal separator, so that results do not depend on the locale.

#include "base/textcodec.h"

inline const TTextCodec &BenchCodec()
{
    static const TTextCodec codec(QStringLiteral("windows-1250"), QLatin1Char('.'));
    return codec;
}
