// The libFuzzer entry of one target; QV27K_FUZZ_TARGET names it.
#include "fuzztargets.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {
TFuzzBody gBody = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Some Qt code wants an application object; it gets its own argument
    // list so that it never sees the fuzzer's options.
    static int appArgc = 1;
    static char *appArgv[] = {(*argc > 0) ? (*argv)[0] : const_cast<char *>("fuzz"), nullptr};
    static QCoreApplication app(appArgc, appArgv);
    const TFuzzTarget *target = FindFuzzTarget(QV27K_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target \"%s\"\n", QV27K_FUZZ_TARGET);
        std::exit(2);
    }
    gBody = target->Body;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return gBody(data, size);
}
