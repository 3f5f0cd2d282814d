#pragma once
// A program image file for the register: a sequence of 256-byte blocks whose
// last six bytes are a trailer: the marker "MZ" or "PL", the image word
// (little-endian) that opens the program download, and two bytes that are
// replaced in transmission by the image checksum.

#include <QFile>
#include <QString>

#include <array>

constexpr int ProgramBlockSize = 256;

class TProgramImage {
public:
    // Opens the file and checks it. Returns false when it is not a valid
    // image (size 0 or not a multiple of 256, or neither marker): the file is
    // closed again. Throws EFileError when the file cannot be opened or read.
    bool Open(const QString &path);
    // Closes the file (also done by the destructor).
    void Close();
    bool IsOpen() const { return FFile.isOpen(); }

    qint64 Size() const { return FSize; }
    // Number of 256-byte blocks in the file.
    int BlockCount() const { return int(FSize / ProgramBlockSize); }
    // The word at size - 4, little-endian.
    quint16 ImageWord() const { return FWord; }
    // Sum of every byte of the file, unsigned, modulo 65536 (the file's own
    // last two bytes included as they stand).
    quint16 Checksum() const { return FChecksum; }

    // File block b as it is sent: its 256 bytes; the file's last block
    // carries the image checksum in bytes 254 (low) and 255 (high) instead.
    // Throws EFileError when the block cannot be read.
    std::array<quint8, ProgramBlockSize> ImageBlock(int b);

private:
    [[noreturn]] void Fail(const QString &what) const;

    QFile FFile;
    qint64 FSize = 0;
    quint16 FWord = 0;
    quint16 FChecksum = 0;
};
