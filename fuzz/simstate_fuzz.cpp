// The simulator's state file (JSON) from outside. Besides memory errors it
// checks that a state that loads is saved as one that loads back to the
// same state, and that a refused file leaves the register as it was.

#include "fuzztargets.h"

#include "base/errors.h"
#include "sim/simregister.h"

int FuzzSimState(const uint8_t *data, size_t size)
{
    static const QString path = FuzzScratchFile(QStringLiteral("state.json"));
    WriteFuzzFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    static const QJsonObject factory = TSimRegister().ToJson();
    TSimRegister reg;
    try {
        reg.Load(path);
    } catch (const EAppError &) {
        FUZZ_CHECK(reg.ToJson() == factory);
        return 0;
    }
    const QJsonObject saved = reg.ToJson();
    TSimRegister again;
    try {
        again.FromJson(saved);
    } catch (const EAppError &e) {
        FuzzCheckFailed(qPrintable(QStringLiteral("a saved state loads back: ") + e.Message()),
                        __FILE__, __LINE__);
    }
    FUZZ_CHECK(again.ToJson() == saved);
    return 0;
}
