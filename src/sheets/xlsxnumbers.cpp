/*
 * Replaces libxlsxwriter's 16-digit number texts in an XLSX archive with their shortest form.
 * ShortestXlsxNumbers finds the ZIP end record and walks the central directory. For each worksheet
 * it inflates the XML, lets RewriteSheet put ShortestNumberText into every number cell, deflates
 * the XML again and patches both of its headers. Other entries are copied byte for byte. The
 * archive is rebuilt in central-directory order with new local offsets, and any record it cannot
 * read makes it return the input unchanged.
 */
#include "sheets/xlsxnumbers.h"

#include <QList>
#include <QRegularExpression>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// ZIP record signatures and the fixed sizes of their headers.
constexpr quint32 LocalSignature = 0x04034b50, CentralSignature = 0x02014b50, EndSignature = 0x06054b50;
constexpr int LocalSize = 30, CentralSize = 46, EndSize = 22;
constexpr quint16 MethodStored = 0, MethodDeflated = 8;
constexpr quint16 DataDescriptorFlag = 0x0008;

quint16 Get16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
quint32 Get32(const QByteArray &b, qsizetype at) { return Get16(b, at) | quint32(Get16(b, at + 2)) << 16; }
void Put16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void Put32(QByteArray &b, qsizetype at, quint32 v)
{
    Put16(b, at, quint16(v & 0xFFFF));
    Put16(b, at + 2, quint16(v >> 16));
}

std::optional<QByteArray> Inflate(const QByteArray &data, quint32 size)
{
    // Raw deflate (negative window bits, no zlib header, as ZIP stores it) into a buffer of the
    // recorded size. The result counts only if the stream ends there with exactly size bytes
    // written.
    QByteArray out(qsizetype(size), '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    return whole ? std::optional(out) : std::nullopt;
}

std::optional<QByteArray> Deflate(const QByteArray &data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives room for all the output, so a single Z_FINISH call has to reach
    // Z_STREAM_END. Anything else is a failure, and the buffer is cut to the bytes written.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    const uLong written = z.total_out;
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.resize(qsizetype(written));
    return out;
}

// The number cells of a worksheet: <c r="B2"> or <c r="B2" s="3"> (no t=,
// which marks text, formulas' strings and Booleans), then <v>value</v>.
QByteArray RewriteSheet(const QByteArray &xml)
{
    // A cell matches only when r, and perhaps s, are its sole attributes and <v> follows at once,
    // so cells carrying t= are skipped. In <c r="B2" s="3"><v>775124.6899999999</v>, only the
    // value is replaced and the markup around it is copied.
    static const QRegularExpression cell(QStringLiteral("<c r=\"[A-Z]+[0-9]+\"(?: s=\"[0-9]+\")?><v>([^<]*)</v>"));
    const QString text = QString::fromUtf8(xml);
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    for (auto it = cell.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(done, m.capturedStart(1) - done);
        out += QString::fromLatin1(ShortestNumberText(m.captured(1).toLatin1()));
        done = m.capturedEnd(1);
    }
    out += QStringView(text).mid(done);
    return out.toUtf8();
}

bool IsWorksheet(const QByteArray &name)
{
    return name.startsWith("xl/worksheets/sheet") && name.endsWith(".xml");
}

}  // namespace

QByteArray ShortestNumberText(const QByteArray &text)
{
    QByteArray t = text;
    t.replace(',', '.');
    double x = 0;
    const auto [end, error] = std::from_chars(t.constData(), t.constData() + t.size(), x);
    // The text must be one finite number with nothing after it. "abc" or "1.5x" comes back exactly
    // as given, comma and all.
    if (error != std::errc() || end != t.constData() + t.size() || !std::isfinite(x))
        return text;
    // the doubles that print as the text: the one it reads as and its
    // neighbours (the text lost the last digits that told them apart)
    double candidates[5] = {x};
    candidates[1] = std::nextafter(x, -std::numeric_limits<double>::infinity());
    candidates[2] = std::nextafter(candidates[1], -std::numeric_limits<double>::infinity());
    candidates[3] = std::nextafter(x, std::numeric_limits<double>::infinity());
    candidates[4] = std::nextafter(candidates[3], std::numeric_limits<double>::infinity());
    QByteArray best;
    for (double c : candidates) {
        char printed[64];
        const auto p = std::to_chars(printed, printed + sizeof printed, c, std::chars_format::general, 16);
        // A candidate qualifies only when it prints back to the same 16 digits. Case is ignored
        // because "%.16G" writes E while to_chars writes e.
        if (QByteArray(printed, p.ptr - printed).compare(t, Qt::CaseInsensitive) != 0)
            continue;
        char shortest[64];
        const auto s = std::to_chars(shortest, shortest + sizeof shortest, c);
        // Among the qualifying doubles, the shortest round-trip text wins; on a tie the earlier
        // candidate wins, which puts x first.
        if (best.isEmpty() || s.ptr - shortest < best.size())
            best = QByteArray(shortest, s.ptr - shortest);
    }
    // When no candidate prints back, as with "1.50" (1.5 prints as "1.5"), the text is returned
    // with any comma turned into a point.
    return best.isEmpty() ? t : best;
}

QByteArray ShortestXlsxNumbers(const QByteArray &xlsx)
{
    // the end record: the last signature within its size and a comment's
    qsizetype endAt = -1;
    // The end record starts at least EndSize bytes before the end, and a comment of up to 0xFFFF
    // bytes may follow it. The search therefore goes back over that range, starting from the last
    // possible position.
    for (qsizetype at = xlsx.size() - EndSize; at >= 0 && at >= xlsx.size() - EndSize - 0xFFFF; --at)
        if (Get32(xlsx, at) == EndSignature) {
            endAt = at;
            break;
        }
    if (endAt < 0)
        return xlsx;
    const quint16 count = Get16(xlsx, endAt + 10);
    const quint32 centralAt = Get32(xlsx, endAt + 16);

    QByteArray out, central;
    qsizetype at = centralAt;
    for (quint16 e = 0; e < count; ++e) {
        if (at + CentralSize > xlsx.size() || Get32(xlsx, at) != CentralSignature)
            return xlsx;
        const quint16 nameLength = Get16(xlsx, at + 28);
        // A central entry is its fixed part plus its name, extra field and comment, whose lengths
        // sit at offsets 28, 30 and 32.
        const qsizetype centralLength = CentralSize + nameLength + Get16(xlsx, at + 30) + Get16(xlsx, at + 32);
        QByteArray entry = xlsx.mid(at, centralLength);
        const QByteArray name = xlsx.mid(at + CentralSize, nameLength);
        const quint16 method = Get16(entry, 10);
        const quint32 packed = Get32(entry, 20), size = Get32(entry, 24), localAt = Get32(entry, 42);
        if (packed == 0xFFFFFFFF || size == 0xFFFFFFFF || localAt + LocalSize > quint32(xlsx.size())
            || Get32(xlsx, localAt) != LocalSignature)
            return xlsx;  // ZIP64 or damaged: left alone
        // The data follows the local header's own name and extra field, whose lengths need not
        // match the central entry's.
        const qsizetype dataAt = localAt + LocalSize + Get16(xlsx, localAt + 26) + Get16(xlsx, localAt + 28);
        if (dataAt + packed > xlsx.size())
            return xlsx;
        QByteArray local = xlsx.mid(localAt, dataAt - localAt);
        // Only the packed bytes are copied, so any data descriptor after them is dropped. Every
        // header that announced a descriptor loses that flag below.
        QByteArray data = xlsx.mid(dataAt, packed);

        if (IsWorksheet(name) && (method == MethodDeflated || method == MethodStored)) {
            const std::optional<QByteArray> xml = method == MethodDeflated ? Inflate(data, size) : std::optional(data);
            if (!xml)
                return xlsx;
            const QByteArray rewritten = RewriteSheet(*xml);
            const std::optional<QByteArray> deflated = Deflate(rewritten);
            if (!deflated)
                return xlsx;
            data = *deflated;
            const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(rewritten.constData()),
                                              uInt(rewritten.size())));
            for (QByteArray *header : {&local, &entry}) {
                // Flags, method, CRC and the two sizes sit at offsets 6, 8, 14, 18 and 22 of a
                // local header. The central header begins with a version-made-by field, which
                // shifts each of them by 2.
                const qsizetype base = header == &local ? 0 : 2;  // central fields sit 2 bytes later
                Put16(*header, base + 6, quint16(Get16(*header, base + 6) & ~DataDescriptorFlag));
                Put16(*header, base + 8, MethodDeflated);
                Put32(*header, base + 14, crc);
                Put32(*header, base + 18, quint32(data.size()));
                Put32(*header, base + 22, quint32(rewritten.size()));
            }
        } else if (Get16(local, 6) & DataDescriptorFlag) {
            // sizes in the local header as the central one has them, no descriptor after the data
            Put16(local, 6, quint16(Get16(local, 6) & ~DataDescriptorFlag));
            Put32(local, 14, Get32(entry, 16));
            Put32(local, 18, packed);
            Put32(local, 22, size);
            Put16(entry, 8, quint16(Get16(entry, 8) & ~DataDescriptorFlag));
        }
        Put32(entry, 42, quint32(out.size()));
        out += local;
        out += data;
        central += entry;
        at += centralLength;
    }
    QByteArray end = xlsx.mid(endAt);
    // The entry count stays as it was; only the directory's size and start have moved.
    Put32(end, 12, quint32(central.size()));
    Put32(end, 16, quint32(out.size()));
    out += central;
    out += end;
    return out;
}
