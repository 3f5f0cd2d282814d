#pragma once
// A report catalogue: the list of the report files fetched for one report
// page, in memory and in its text file in the "Data" folder.
//
// File format: line 1 names the fields, TAB-separated:
//     RECV_ID  RECV_VORNID  RECV_FILE  RECV_ST  RECV_END  UDP_STA
// then one line a row with the values in the same order, TAB-separated,
// integers in decimal, empty fields as nothing; every line ends with CR LF.
// No quoting: a path with a TAB cannot be stored. RECV_ID is read and
// counted as a 64-bit number (older files hold smaller ones, read the same).
//
// RECV_FILE holds the report file's full path as the code page writes it.
// A path the code page cannot hold (a program folder named in another
// script) is written relative to the program folder instead, and a relative
// path read back is taken from the program folder, so every row reads back
// to its file. A path that is neither is refused, never written as '?'.
//
// Every change (a new row, a deleted row, an edited path) writes the file at
// once, whole or not at all, so a crash or a kill loses nothing fetched.
// A line that does not load (letters in RECV_ID, more values than names) is
// skipped and the rest kept. A first line that does not name the fields as
// this program writes them (another separator, an unknown or repeated name,
// no RECV_FILE) loads what it names, but a rewrite would lose the rest.
// Before the first rewrite of either kind of file the original is kept
// beside it ("XRpt.txt.bak") so it can be mended.

#include "base/textcodec.h"
#include <QByteArray>
#include <QList>
#include <QString>

#include <limits>

// A report ID (RECV_ID).
using TRecvId = qint64;

// One row. RECV_ST, RECV_END and UDP_STA are never set by the program; what
// a file holds in them is kept as it is.
struct TCatalogRow {
    TRecvId RecvId = 0;
    qint32 RecvVornId = 1;
    QString RecvFile;  // full path of the report file, native separators (also when stored relative)
    QString RecvSt;
    QString RecvEnd;
    QString UdpSta;
};

// The field names of a catalogue file, in file order.
QList<QString> CatalogFieldNames();
enum TCatalogField { cfRecvId, cfRecvVornId, cfRecvFile, cfRecvSt, cfRecvEnd, cfUdpSta };

class TReportCatalog {
public:
    // name: "XRPT" ...; path: the catalogue file; programFolder: the folder
    // that relative RECV_FILE paths start from (none: paths are kept as
    // they are); codec: the code page of the file's texts.
    TReportCatalog(const QString &name, const QString &path, const QString &programFolder = QString(),
                   const TTextCodec &codec = TTextCodec());

    const QString &Name() const { return FName; }
    const QString &Path() const { return FPath; }
    bool IsOpen() const { return FOpen; }

    // Loads the file when it exists (an empty catalogue otherwise) and opens
    // the catalogue; nothing happens when it is open already. Throws
    // EFileError when the file exists but cannot be read.
    void Open();
    // The line numbers (1-based, in the file) skipped by the last Open, and
    // the message that tells the user about them (empty when none).
    const QList<int> &SkippedLines() const { return FSkipped; }
    QString SkippedMessage() const;
    // Whether the first line read by the last Open does not name the fields
    // as this program writes them, and the message that says so (empty when
    // it does).
    bool HeaderUnreadable() const { return FHeaderUnreadable; }
    QString HeaderMessage() const;

    int Count() const { return int(FRows.size()); }
    const TCatalogRow &Row(int index) const { return FRows.at(index); }
    const QList<TCatalogRow> &Rows() const { return FRows; }
    // The index of the row with that RECV_ID, -1 when none.
    int IndexOf(TRecvId recvId) const;
    // The RECV_ID the next new row gets; 0 when the numbers are used up (the
    // largest RECV_ID is the largest 64-bit number).
    TRecvId NextId() const { return FLastId < std::numeric_limits<TRecvId>::max() ? FLastId + 1 : 0; }

    // A new row for a fetched report: RECV_ID assigned, RECV_VORNID 1.
    // Writes the file; on a write error the row is taken back and the
    // EFileError goes on; throws EFileError when no RECV_ID is left. Returns
    // the row's RECV_ID.
    TRecvId Append(const QString &reportPath);
    // Deletes one row (the report file stays) and writes the file; on a
    // write error the row is put back and the error goes on.
    void Delete(int index);
    // An in-place edit of a row's path; writes the file, or takes the edit
    // back and throws.
    void SetFile(int index, const QString &reportPath);

    // The file's bytes for the rows in memory. Throws EFileError when a
    // row's path can be written neither as it is nor relative to the
    // program folder.
    QByteArray FileBytes() const;
    // RECV_FILE as the file holds it: the path, or relative to the program
    // folder when the code page cannot hold the path (throws as FileBytes).
    QString StoredPath(const QString &path) const;
    // Writes the file (throws EFileError). A catalogue that is not open
    // writes nothing. The first write after an Open that skipped lines or
    // met a first line it cannot read keeps the original file as PATH.bak
    // first.
    void Save();

private:
    void Load(const QByteArray &bytes);
    // A RECV_FILE value read from the file as a full path.
    QString ReadPath(const QByteArray &value) const;

    QString FName;
    QString FPath;
    QString FProgramFolder;  // with a trailing '/', or empty
    TTextCodec FCodec;
    bool FOpen = false;
    QList<TCatalogRow> FRows;
    TRecvId FLastId = 0;       // the largest RECV_ID loaded or assigned
    QList<int> FSkipped;
    bool FHeaderUnreadable = false;
    QByteArray FHeaderLine;    // line 1 as read, while it is unreadable
    QByteArray FOriginal;      // the file as loaded, while its backup is due
    bool FBackupDue = false;
};
