/*
 * Keeps the table of every fuzz target by name and the helpers the bodies share. FindFuzzTarget
 * scans that table in order and returns a pointer into the static vector, which stays valid for
 * the whole process. FUZZ_CHECK sends a failed condition to FuzzCheckFailed, which throws
 * EFuzzCheck. Scratch files all lie in one temporary folder, made on the first call.
 */
#include "fuzztargets.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

const std::vector<TFuzzTarget> &FuzzTargets()
{
    // Built once, on the first call; a repeated name would hide the later entry, since
    // FindFuzzTarget returns the first match.
    static const std::vector<TFuzzTarget> targets = {
        {"receiver", FuzzReceiver},
        {"itemfiles", FuzzItemFiles},
        {"inifile", FuzzIniFile},
        {"programimage", FuzzProgramImage},
        {"simstate", FuzzSimState},
        {"catalogue", FuzzCatalogue},
        {"reportdaily", FuzzReportDaily},
        {"reportcashier", FuzzReportCashier},
        {"reportcash", FuzzReportCash},
        {"reportplu", FuzzReportPLU},
        {"reportdept", FuzzReportDept},
        {"reportrecy", FuzzReportRecy},
        {"answerplu", FuzzAnswerPLU},
        {"answerdept", FuzzAnswerDept},
        {"answerrecy", FuzzAnswerRecy},
        {"csvimport", FuzzCsvImport},
        {"fleetfile", FuzzFleetFile},
        {"languagefile", FuzzLanguageFile},
        {"clipboard", FuzzClipboard},
        {"cliargs", FuzzCliArgs},
    };
    return targets;
}

const TFuzzTarget *FindFuzzTarget(const std::string &name)
{
    for (const TFuzzTarget &target : FuzzTargets())
        if (name == target.Name)
            return &target;
    return nullptr;
}

void FuzzCheckFailed(const char *condition, const char *file, int line)
{
    // The message reads, for example, "fuzz/x.cpp:42: check failed: a == b".
    throw EFuzzCheck(std::string(file) + ":" + std::to_string(line) + ": check failed: " + condition);
}

const TTextCodec &FuzzCodec()
{
    static const TTextCodec codec(QStringLiteral("windows-1250"), QLatin1Char('.'));
    return codec;
}

QString FuzzScratchFile(const QString &name)
{
    // In memory where there is a tmpfs: the bodies write files all the time.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/qv27k-fuzz-XXXXXX")
                                 : QString());
    // With /dev/shm not writable the empty template puts the folder in the system's temporary
    // folder; failing even there throws.
    if (!dir.isValid())
        throw std::runtime_error("no scratch folder for the fuzz targets");
    return dir.filePath(name);
}

void WriteFuzzFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Truncate keeps a shorter input from leaving the previous input's tail behind; a short write
    // counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the fuzz input " + path.toStdString());
}
