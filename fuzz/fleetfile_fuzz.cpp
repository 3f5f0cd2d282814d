// Fleet files from outside (--fleet FILE). Besides memory errors it checks
// that a file is refused only with EFleetFileError, and that every register
// a file gives is one the fleet can run safely: a register name (it becomes
// part of file names), a port, an absolute program folder, and no name,
// device or program folder shared by two registers.

#include "fuzztargets.h"

#include "base/runcontext.h"

#include <QFileInfo>

#include "transfer/fleetfile.h"

#include <QDir>
#include <QSet>

int FuzzFleetFile(const uint8_t *data, size_t size)
{
    static const QString path = FuzzScratchFile(QStringLiteral("fleet.ini"));
    WriteFuzzFile(path, FuzzBytes(data, size));

    QList<TFleetRegister> registers;
    try {
        static const TRunContext context(QFileInfo(path).path());
        registers = ReadFleetFile(path, context);
    } catch (const EFleetFileError &e) {
        FUZZ_CHECK(e.Message().contains(path));
        return 0;
    }
    FUZZ_CHECK(!registers.isEmpty());
    QSet<QString> names, devices, folders;
    for (const TFleetRegister &r : registers) {
        FUZZ_CHECK(IsRegisterName(r.Name));
        FUZZ_CHECK(!r.Name.contains(QLatin1Char('/')) && !r.Name.contains(QLatin1Char('\\'))
                   && !r.Name.startsWith(QLatin1Char('.')));
        FUZZ_CHECK(!r.Port.isEmpty() && !r.Device.isEmpty());
        FUZZ_CHECK(QDir::isAbsolutePath(r.ProgramDir));
        names.insert(r.Name.toLower());
        devices.insert(r.Device);
        folders.insert(QDir::cleanPath(r.ProgramDir));
    }
    FUZZ_CHECK(names.size() == registers.size());
    FUZZ_CHECK(devices.size() == registers.size());
    FUZZ_CHECK(folders.size() == registers.size());
    return 0;
}
