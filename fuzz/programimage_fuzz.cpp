// Program image files from outside. Besides memory errors it checks the
// image against an independent reading of the same bytes: which files are
// accepted, the image word, the checksum and every block as it is sent.

#include "fuzztargets.h"

#include "base/errors.h"
#include "transfer/programimage.h"

#include <cstring>

// The file name ends in ".HEX", but the bytes are read as a raw image and their size decides
// acceptance.
int FuzzProgramImage(const uint8_t *data, size_t size)
{
    static const QString path = FuzzScratchFile(QStringLiteral("FUZZ.HEX"));
    WriteFuzzFile(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    // An independent reading of which files are accepted: a nonzero multiple of the block size
    // whose bytes six and five from the end are "MZ" or "PL". The size > 0 test comes first, so
    // the data pointer is never indexed for an empty input.
    const bool wellFormed = size > 0 && size % ProgramBlockSize == 0
                            && ((data[size - 6] == 'M' && data[size - 5] == 'Z')
                                || (data[size - 6] == 'P' && data[size - 5] == 'L'));
    TProgramImage image;
    const bool opened = image.Open(path);
    FUZZ_CHECK(opened == wellFormed);
    FUZZ_CHECK(image.IsOpen() == opened);
    if (!opened)
        return 0;

    // The checksum is the wrapping 16-bit sum of every byte of the file, including the bytes of
    // the last block that the image later replaces.
    quint16 sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = quint16(sum + data[i]);
    FUZZ_CHECK(image.Size() == qint64(size));
    FUZZ_CHECK(image.BlockCount() == int(size / ProgramBlockSize));
    // The image word is little-endian at bytes four and three from the end, e.g. 0x34 then 0x12
    // gives 0x1234.
    FUZZ_CHECK(image.ImageWord() == quint16(data[size - 4] | data[size - 3] << 8));
    FUZZ_CHECK(image.Checksum() == sum);

    const int last = image.BlockCount() - 1;
    for (int b = 0; b <= last; ++b) {
        const std::array<quint8, ProgramBlockSize> block = image.ImageBlock(b);
        const uint8_t *expected = data + size_t(b) * ProgramBlockSize;
        // Every block but the last must equal the file as it is. The last block's final two bytes
        // must be the checksum, low byte first.
        const size_t plain = b == last ? ProgramBlockSize - 2 : ProgramBlockSize;
        FUZZ_CHECK(std::memcmp(block.data(), expected, plain) == 0);
        if (b == last) {
            FUZZ_CHECK(block[ProgramBlockSize - 2] == (sum & 0xFF));
            FUZZ_CHECK(block[ProgramBlockSize - 1] == (sum >> 8));
        }
    }
    // One index below the first block and one past the last must both be refused with EFileError.
    for (const int outside : {-1, last + 1}) {
        bool refused = false;
        try {
            image.ImageBlock(outside);
        } catch (const EFileError &) {
            refused = true;
        }
        FUZZ_CHECK(refused);
    }
    return 0;
}
