// Item files from outside: the input is read as the PLU, department and
// recycling file of a set (through the code page). Besides memory errors it
// checks that saving what was read and reading it back gives the same
// tables, byte for byte.

#include "fuzztargets.h"

#include "base/textcodec.h"
#include "items/itemfiles.h"

namespace {

struct TSetBytes {
    QByteArray PLU, Dept, Recy;
    bool operator==(const TSetBytes &) const = default;
};

TSetBytes LoadSet(TItemTableModel &plu, TItemTableModel &dept, const QString &path)
{
    LoadTables(plu, dept, path);
    return {GridFileBytes(plu), GridFileBytes(dept), RecyFileBytes()};
}

} // namespace

int FuzzItemFiles(const uint8_t *data, size_t size)
{
    SetDecimalSeparator('.');
    SetCodePage(QStringLiteral("windows-1250"));
    static const QString pluPath = FuzzScratchFile(QStringLiteral("FUZZ.PLU"));
    static const QString deptPath = CompanionName(pluPath, QStringLiteral(".DEP"));
    static const QString recyPath = CompanionName(pluPath, QStringLiteral(".RCY"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &path : {pluPath, deptPath, recyPath})
        WriteFuzzFile(path, input);

    // Every load replaces every row, so one pair of tables serves all runs.
    static TItemTableModel plu(igPLU), dept(igDepartment);
    const TSetBytes first = LoadSet(plu, dept, pluPath);
    FUZZ_CHECK(first.PLU.count('\n') <= PLUCount);
    FUZZ_CHECK(first.Dept.count('\n') <= DeptmentCount);
    FUZZ_CHECK(first.Recy.count('\n') == RecyCount);

    WriteFuzzFile(pluPath, first.PLU);
    WriteFuzzFile(deptPath, first.Dept);
    WriteFuzzFile(recyPath, first.Recy);
    const TSetBytes second = LoadSet(plu, dept, pluPath);
    FUZZ_CHECK(second.PLU == first.PLU);
    FUZZ_CHECK(second.Dept == first.Dept);
    FUZZ_CHECK(second.Recy == first.Recy);
    return 0;
}
