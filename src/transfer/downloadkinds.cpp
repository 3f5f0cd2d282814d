#include "transfer/downloadkinds.h"

#include "items/itemtables.h"

QStringList DownloadItemNames = {QStringLiteral("PLU"), QStringLiteral("department"), QStringLiteral("recycling")};
QStringList UploadItemNames = {QStringLiteral("PLU"), QStringLiteral("department"), QStringLiteral("recycling")};
TItemKinds DownloadSelection;

bool ValidPLURange(qint32 from, qint32 to) { return from >= 1 && to <= PLUCount && from <= to; }
