#pragma once
// The fuzz targets: one plain function a parser of outside input, run by the
// libFuzzer programs (fuzzmain.cpp, clang) and by the corpus replay test
// (tests/fuzz, any compiler). A body returns 0; it throws EFuzzCheck when a
// property of the parser does not hold, and lets any other unexpected
// exception escape (both end a fuzzer run as a crash).
//
// Each target keeps its seeds in fuzz/corpus/<name>/.

#include "base/textcodec.h"
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using TFuzzBody = int (*)(const uint8_t *data, size_t size);

struct TFuzzTarget {
    const char *Name;  // also the corpus folder and the program (<name>_fuzz)
    TFuzzBody Body;
};

// Every target, in the order `make fuzz` runs them.
const std::vector<TFuzzTarget> &FuzzTargets();
// The target of that name, or nullptr.
const TFuzzTarget *FindFuzzTarget(const std::string &name);

int FuzzReceiver(const uint8_t *data, size_t size);     // frame receiver and frame coding
int FuzzItemFiles(const uint8_t *data, size_t size);    // .PLU, .DEP, .RCY
int FuzzIniFile(const uint8_t *data, size_t size);      // SYSTEM.CFG, language files
int FuzzProgramImage(const uint8_t *data, size_t size); // program image files
int FuzzSimState(const uint8_t *data, size_t size);     // the simulator's JSON state
int FuzzCatalogue(const uint8_t *data, size_t size);    // report catalogues (Data/XRpt.txt ...)
// Stored report files, one target a kind (the status block and its decoders).
int FuzzReportDaily(const uint8_t *data, size_t size);
int FuzzReportCashier(const uint8_t *data, size_t size);
int FuzzReportCash(const uint8_t *data, size_t size);
int FuzzReportPLU(const uint8_t *data, size_t size);
int FuzzReportDept(const uint8_t *data, size_t size);
int FuzzReportRecy(const uint8_t *data, size_t size);
// The register's answer blocks of an upload or a read-back.
int FuzzAnswerPLU(const uint8_t *data, size_t size);
int FuzzAnswerDept(const uint8_t *data, size_t size);
int FuzzAnswerRecy(const uint8_t *data, size_t size);
int FuzzCsvImport(const uint8_t *data, size_t size);    // CSV import of the item tables
int FuzzFleetFile(const uint8_t *data, size_t size);    // fleet files
int FuzzLanguageFile(const uint8_t *data, size_t size); // the language file's readers
int FuzzClipboard(const uint8_t *data, size_t size);    // paste text into an item grid
int FuzzCliArgs(const uint8_t *data, size_t size);      // the command line's ranges and report kinds

// --- helpers for the bodies ------------------------------------------------

// A property of a parser that did not hold.
class EFuzzCheck : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void FuzzCheckFailed(const char *condition, const char *file, int line);
#define FUZZ_CHECK(condition) \
    ((condition) ? void() : FuzzCheckFailed(#condition, __FILE__, __LINE__))

// The input as bytes, cut to at most cap bytes where a parser's time grows
// with the input faster than the fuzzer can afford (not a limit of the
// program's own).
inline QByteArray FuzzBytes(const uint8_t *data, size_t size, size_t cap = SIZE_MAX)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size < cap ? size : cap));
}

// The text the bodies read and write: windows-1250, '.' as the separator, so
// that a result does not depend on the locale.
const TTextCodec &FuzzCodec();

// A path in a scratch folder that lives as long as the process.
QString FuzzScratchFile(const QString &name);
// Writes bytes to path as they are (a plain write: fuzz input, not user data).
void WriteFuzzFile(const QString &path, const QByteArray &bytes);
