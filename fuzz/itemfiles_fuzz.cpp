// Item files from outside: the input is read as a PLU, a department and a
// recycling file (through the code page), by the readers LoadTables uses.
// Besides memory errors it checks that saving what was read and reading it
// back gives the same tables, byte for byte.
//
// LoadTables itself builds two fresh 3000-row tables a call, too slow to
// fuzz; the readers run on one pair of tables instead, and only the rows the
// last input can have reached are reset between runs.

#include "fuzztargets.h"

#include "base/textcodec.h"
#include "items/itemfiles.h"

#include <algorithm>

namespace {

struct TSetBytes {
    QByteArray PLU, Dept, Recy;
};

// Upper bound of the rows a file can fill: its lines.
int LinesAtMost(const QByteArray &bytes) { return int(std::min<qsizetype>(bytes.count('\n') + 1, PLUCount)); }

TSetBytes ReadSet(const TSetBytes &files)
{
    static const QString pluPath = FuzzScratchFile(QStringLiteral("FUZZ.PLU"));
    static const QString deptPath = CompanionName(pluPath, QStringLiteral(".DEP"));
    static const QString recyPath = CompanionName(pluPath, QStringLiteral(".RCY"));
    static TItemTableModel plu(igPLU), dept(igDepartment);
    plu.SetCodec(FuzzCodec());
    dept.SetCodec(FuzzCodec());
    static int pluRowsUsed = 0;

    ResetRows(plu, 1, pluRowsUsed);
    ResetTable(dept);
    ResetRecyTable(FuzzCodec().DecimalSeparator());
    WriteFuzzFile(pluPath, files.PLU);
    WriteFuzzFile(deptPath, files.Dept);
    WriteFuzzFile(recyPath, files.Recy);
    pluRowsUsed = LinesAtMost(files.PLU);
    ReadGridFile(plu, pluPath);
    ReadGridFile(dept, deptPath);
    ReadRecyFile(recyPath, FuzzCodec());
    return {GridFileBytes(plu), GridFileBytes(dept), RecyFileBytes(FuzzCodec())};
}

} // namespace

int FuzzItemFiles(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const TSetBytes first = ReadSet({input, input, input});
    FUZZ_CHECK(first.PLU.count('\n') <= PLUCount);
    FUZZ_CHECK(first.Dept.count('\n') <= DeptmentCount);
    FUZZ_CHECK(first.Recy.count('\n') == RecyCount);

    const TSetBytes second = ReadSet(first);
    FUZZ_CHECK(second.PLU == first.PLU);
    FUZZ_CHECK(second.Dept == first.Dept);
    FUZZ_CHECK(second.Recy == first.Recy);
    return 0;
}
