/*
 * Builds the bytes of a report as the manager's fetch would hold them: the register's status block
 * followed by the memory the report reads. The daily report adds the daily RAM page; the
 * department and recycling reports add their records zero-filled to whole blocks. The PLU report
 * adds the records group by group, each group filled to a full request.
 */
#include "sim/simreports.h"

#include "base/protocol.h"
#include "images/plurec.h"
#include "images/recyimage.h"

namespace {

constexpr int Block = 256;

QByteArray Padded(QByteArray bytes, int size)
{
    // Zero-fills short input and cuts long input to exactly size bytes.
    bytes.append(QByteArray(qMax(0, size - int(bytes.size())), '\0'));
    return bytes.left(size);
}

}  // namespace

QByteArray SimReportBytes(const TSimRegister &reg, TSimReport kind)
{
    QByteArray bytes = reg.StatusBlock();
    switch (kind) {
    case TSimReport::Daily:
        bytes += reg.Daily();
        break;
    case TSimReport::Department: {
        QByteArray depts;
        for (int no = 1; no <= TSimRegister::DeptCount; ++no)
            depts += reg.Department(no);
        bytes += Padded(depts, Block);
        break;
    }
    case TSimReport::Recycling: {
        QByteArray entries;
        for (int no = 1; no <= TSimRegister::RecyCount; ++no)
            entries += reg.Recycling(no);
        bytes += Padded(entries, RecyMemoryBlockCount * Block);
        break;
    }
    case TSimReport::PLU: {
        // a read of a whole group's bytes each request, the last one short
        // and padded with zeros, as the fetch keeps them
        const bool stock = reg.Status.StockMode;
        const int group = PLUsPerRequest(stock);
        for (int first = 1; first <= TSimRegister::PLUCount; first += group) {
            QByteArray read;
            // The last group may hold fewer PLUs than a full request; Padded fills it to group *
            // PLUReadSize(stock) bytes with zeros.
            for (int no = first; no < first + group && no <= TSimRegister::PLUCount; ++no) {
                QByteArray rec = reg.PLU(no);
                if (!stock)
                    rec.remove(25, 4);
                read += rec;
            }
            bytes += Padded(read, group * PLUReadSize(stock));
        }
        break;
    }
    }
    return bytes;
}
