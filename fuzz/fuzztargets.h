#pragma once
// The fuzz targets: one plain function a parser of outside input, run by the
// libFuzzer programs (fuzzmain.cpp, clang) and by the corpus replay test
// (tests/fuzz, any compiler). A body returns 0; it throws EFuzzCheck when a
// property of the parser does not hold, and lets any other unexpected
// exception escape (both end a fuzzer run as a crash).
//
// Each target keeps its seeds in fuzz/corpus/<name>/.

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
// Report catalogues and report files get their targets here as they land.

// --- helpers for the bodies ------------------------------------------------

// A property of a parser that did not hold.
class EFuzzCheck : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void FuzzCheckFailed(const char *condition, const char *file, int line);
#define FUZZ_CHECK(condition) \
    ((condition) ? void() : FuzzCheckFailed(#condition, __FILE__, __LINE__))

// A path in a scratch folder that lives as long as the process.
QString FuzzScratchFile(const QString &name);
// Writes bytes to path as they are (a plain write: fuzz input, not user data).
void WriteFuzzFile(const QString &path, const QByteArray &bytes);
