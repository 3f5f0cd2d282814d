/*
 * Validates a program image and holds it open. Open checks the size and trailer marker, reads the
 * image word and sums every byte. ImageBlock then reads single blocks on demand, patching the
 * checksum into the last one.
 */
#include "transfer/programimage.h"

#include "base/errors.h"

#include <QDir>

namespace {

constexpr int kTrailerSize = 6;

} // namespace

void TProgramImage::Fail(const QString &what) const
{
    throw EFileError(QStringLiteral("%1 \"%2\": %3")
                         .arg(what, QDir::toNativeSeparators(FFile.fileName()), FFile.errorString()));
}

bool TProgramImage::Open(const QString &path)
{
    // Clears any earlier image first, so a failed Open leaves no stale word or checksum behind.
    Close();
    FFile.setFileName(path);
    if (!FFile.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot open"));
    FSize = FFile.size();
    // Only whole blocks pass: 512 bytes is 2 blocks, while 600 (2 blocks plus 88 bytes) is
    // rejected.
    if (FSize == 0 || FSize % ProgramBlockSize != 0) {
        Close();
        return false;
    }
    if (!FFile.seek(FSize - kTrailerSize))
        Fail(QStringLiteral("Cannot read"));
    const QByteArray trailer = FFile.read(kTrailerSize);
    if (trailer.size() != kTrailerSize)
        Fail(QStringLiteral("Cannot read"));
    const QByteArray marker = trailer.left(2);
    if (marker != "MZ" && marker != "PL") {
        Close();
        return false;
    }
    // Trailer bytes 2 and 3, low byte first: 0x34 then 0x12 give 0x1234.
    FWord = quint16(quint8(trailer[2]) | quint8(trailer[3]) << 8);

    // The checksum over the whole file, read in pieces.
    if (!FFile.seek(0))
        Fail(QStringLiteral("Cannot read"));
    quint32 sum = 0;
    qint64 done = 0;
    while (done < FSize) {
        const QByteArray piece = FFile.read(64 * 1024);
        // An empty read before the full size has been reached means the file shrank or failed, so
        // it throws rather than looping forever.
        if (piece.isEmpty())
            Fail(QStringLiteral("Cannot read"));
        for (const char c : piece)
            sum += quint8(c);
        done += piece.size();
    }
    // Truncated to 16 bits: a byte sum of 70000 gives 4464 (0x1170).
    FChecksum = quint16(sum);
    return true;
}

void TProgramImage::Close()
{
    FFile.close();
    FSize = 0;
    FWord = 0;
    FChecksum = 0;
}

std::array<quint8, ProgramBlockSize> TProgramImage::ImageBlock(int b)
{
    std::array<quint8, ProgramBlockSize> block{};
    if (b < 0 || b >= BlockCount() || !FFile.seek(qint64(b) * ProgramBlockSize)
        || FFile.read(reinterpret_cast<char *>(block.data()), ProgramBlockSize) != ProgramBlockSize)
        Fail(QStringLiteral("Cannot read block %1 of").arg(b));
    // With checksum 0x1170, byte 254 of the last block becomes 0x70 and byte 255 becomes 0x11,
    // whatever the file holds there.
    if (b == BlockCount() - 1) {
        block[ProgramBlockSize - 2] = quint8(FChecksum & 0xFF);
        block[ProgramBlockSize - 1] = quint8(FChecksum >> 8);
    }
    return block;
}
