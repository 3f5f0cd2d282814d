#pragma once
// Settings and language files: INI text read and written key by key with the
// semantics of the Windows profile functions.
//
//  - section and key names are compared without regard to case;
//  - a missing file, section or key gives the caller's default;
//  - an integer value that does not parse gives the default;
//  - an empty value is the empty text (not the default);
//  - blanks around a value are dropped; a value in double quotes is read
//    without them, and a value with blanks at its ends is written quoted;
//  - a write changes one key and keeps every other key and comment; the file
//    is replaced whole, so a failed write leaves the earlier file intact.
//
// Every read looks at the file as it is now, as the profile functions do.
// Values are 8-bit text in the code page of the codec the file is made with.
// A file that is missing reads as empty; one that is there but cannot be read
// raises EFileError, naming the file and the system's reason.

#include "base/textcodec.h"

#include <QString>
#include <QStringList>

#include <memory>

class TIniFile {
public:
    explicit TIniFile(QString fileName, const TTextCodec &codec = TTextCodec());

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    bool SectionExists(const QString &section) const;
    // The key names of a section in file order (empty when it is missing).
    QStringList ReadSection(const QString &section) const;
    // The section names in file order; a name that appears twice (in any
    // case) is listed once, its keys read as one section.
    QStringList ReadSections() const;

    // Raise EFileError when the file cannot be written.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // Writes between BeginUpdate and EndUpdate are kept in memory and change
    // the file once, at EndUpdate (reads in between see them). The file ends
    // up exactly as after the single writes.
    void BeginUpdate();
    void EndUpdate();

    // Between BeginRead and EndRead every read looks at the file as it was
    // at BeginRead: one load for many reads (a language file at start-up).
    // Nothing is written by either.
    void BeginRead();
    void EndRead();

private:
    struct TPending;
    // The file's contents, loaded for one read or write, or the pending ones.
    std::shared_ptr<TPending> Contents() const;
    void Save(TPending &contents);
    QByteArray Key(const QString &text) const;

    QString FFileName;
    TTextCodec FCodec;
    std::shared_ptr<TPending> FPending;
    std::shared_ptr<TPending> FLoaded;
};

// Parses an integer value the way profile reads do: optional sign and
// decimal digits, or a hexadecimal value written "0x1F" or "$1F", with
// surrounding blanks ignored. Returns false for anything else.
bool ParseProfileInteger(const QString &text, int &value);
