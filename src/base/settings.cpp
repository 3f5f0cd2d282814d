/*
 * Each function opens SYSTEM.CFG afresh through the context's SettingsFile() and reads or writes
 * one key; the remembered folders and sizes share section [Manager]. The two writers read the key
 * first and write only when the stored value differs, so an unchanged value never touches the
 * file.
 */
#include "base/settings.h"

QString ReadCompanyName(const TRunContext &context)
{
    return context.SettingsFile().ReadString(QStringLiteral("Version"), QStringLiteral("CompanyName"), QString());
}

int ReadFirstProgramBlock(const TRunContext &context)
{
    return context.SettingsFile().ReadInteger(QStringLiteral("Address"), QStringLiteral("Update"), 16);
}

namespace {
const QString kManagerSection = QStringLiteral("Manager");
QString FolderKey(const QString &what) { return what + QStringLiteral("Folder"); }
} // namespace

QString ReadRememberedFolder(const TRunContext &context, const QString &what)
{
    return context.SettingsFile().ReadString(kManagerSection, FolderKey(what), QString());
}

void WriteRememberedFolder(const TRunContext &context, const QString &what, const QString &folder)
{
    TIniFile ini = context.SettingsFile();
    if (ini.ReadString(kManagerSection, FolderKey(what), QString()) != folder)
        ini.WriteString(kManagerSection, FolderKey(what), folder);
}

int ReadRememberedSize(const TRunContext &context, const QString &name, int def)
{
    return context.SettingsFile().ReadInteger(kManagerSection, name, def);
}

void WriteRememberedSize(const TRunContext &context, const QString &name, int value)
{
    TIniFile ini = context.SettingsFile();
    // Using value + 1 as the default can never equal value, so a missing key always reads as
    // different and gets written.
    if (ini.ReadInteger(kManagerSection, name, value + 1) != value)
        ini.WriteInteger(kManagerSection, name, value);
}
