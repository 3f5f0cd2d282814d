#pragma once
// The simulated cash register: its memory (status, PLUs, departments,
// recycling, parameters, ROM and RAM pages, program image) and its answer
// to every request the manager sends, at the level of the frame payload
// (command, address, 256 data bytes). TSimLine puts it on a line.

#include "base/protocol.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

#include <array>

// One request as the register decodes it from a frame.
struct TSimRequest {
    int Command = 0;
    int Address = 0;
    QByteArray Data;  // 256 bytes
};

// What the register sends back.
struct TSimReply {
    enum TKind { rNone, rAck, rRefuse, rFrame };
    TKind Kind = rNone;
    QByteArray Data;   // rFrame: the 256 data bytes; command and address repeat the request's
    QString Note;      // what the register did, for the journal ("PLU 1..7 read", "refused: not connected")
};

// Fields of the status block (command 0).
struct TSimStatus {
    int Decimals = 2;              // byte 0
    int ReportState = 0;           // byte 1: 0 = reports cleared
    int StatusWord = 0;            // bytes 3-4, signed 16-bit, high byte first
    // The eight VAT rates other than the tax-free one, in hundredths of a
    // percent; 9999 (99.99) marks a rate that is not in use. Bytes 5-20.
    std::array<int, 8> VatRates{2300, 800, 500, 0, 9999, 9999, 9999, 9999};
    std::array<int, 8> TaxChangeCount{};  // bytes 21-36, per department
    int TaxFreeIndex = 9;          // byte 37, 1..9
    bool ChangesReportPending = false;  // byte 38
    bool StockMode = false;        // byte 39
    QDate ReportDate;              // bytes 40-42
    QTime ReportTime;              // bytes 43-45
    int ReportNo = 0;              // bytes 46-48
    int FooterLetter = 1;          // byte 49 (1 = "A")
};

// A change record text the register received with a changed PLU or
// department (it prints them in its changes report).
struct TSimChange {
    QString Kind;      // "PLU" or "department"
    int No = 0;
    int Counter = 0;   // department change counter; 0 for PLUs
    QByteArray Text;   // 98 or 120 bytes as received
};

class TSimRegister {
public:
    static constexpr int PLUCount = 3000;
    static constexpr int DeptCount = 8;
    static constexpr int RecyCount = 50;
    static constexpr int PLUSize = 38;   // kept with the stock field
    static constexpr int DeptSize = 28;
    static constexpr int RecySize = 32;
    static constexpr int RamPages = 256;     // 64 KiB of RAM
    static constexpr int RomPages = 2048;    // 512 KiB of ROM
    static constexpr int DailyPage = DailyReportPage;  // RAM page of the daily block

    TSimRegister();

    // --- memory -------------------------------------------------------
    TSimStatus Status;
    int HomeRate = 9600;   // the rate the register listens at between sessions; 0 = any
    QByteArray Parameters; // the last parameter block written (256 bytes), empty if none
    QList<TSimChange> Changes;
    int LastGoodbyeCode = -1;
    // Fault: the N-th PLU record written (counted from 1 over the run, with
    // or without stock) is stored with its flag changed, the write still
    // acknowledged; 0 stores every record as sent.
    int CorruptPLUWrite = 0;
    quint16 ProgramWord = 0;       // word of the last completed program download
    quint16 ProgramChecksum = 0;
    int ProgramBlocks = 0;

    QByteArray PLU(int no) const;              // 38 bytes, no = 1..3000
    void SetPLU(int no, const QByteArray &record);
    QByteArray Department(int no) const;       // 28 bytes, no = 1..8
    void SetDepartment(int no, const QByteArray &record);
    QByteArray Recycling(int no) const;        // 32 bytes, no = 1..50
    void SetRecycling(int no, const QByteArray &entry);
    QByteArray Daily() const { return RamPage(DailyPage); }
    void SetDaily(const QByteArray &block) { SetRamPage(DailyPage, block); }
    QByteArray RamPage(int page) const;        // zero pages where nothing was stored
    void SetRamPage(int page, const QByteArray &bytes);
    QByteArray RomPage(int page) const;        // programmed pages, else the factory pattern
    void SetRomPage(int page, const QByteArray &bytes);

    QByteArray StatusBlock() const;            // the 256 bytes of command 0
    int PriceScale() const;                    // 10 to the power of the decimals

    // --- session ------------------------------------------------------
    bool Connected() const { return FConnected; }
    bool ProgramMode() const { return FProgramMode; }
    // The rate the register listens at now (0 = any rate).
    int ListenRate() const { return FConnected ? FSessionRate : HomeRate; }
    // Ends a session as if the line had been left idle (no goodbye).
    void Drop();

    // Answers one request. The answer to a hello goes out at the old rate;
    // the register listens at the session's rate from the next frame on.
    TSimReply Handle(const TSimRequest &request);

    // --- state file ---------------------------------------------------
    QJsonObject ToJson() const;
    void FromJson(const QJsonObject &json);   // throws EAppError
    void Load(const QString &path);           // throws EFileError / EAppError
    void Save(const QString &path) const;     // throws EFileError

private:
    TSimReply Hello(const TSimRequest &r);
    TSimReply Goodbye(const TSimRequest &r);
    TSimReply ReadPLUs(const TSimRequest &r);
    TSimReply WritePLUs(const TSimRequest &r);
    TSimReply WriteStockPLUs(const TSimRequest &r);
    TSimReply WritePLUEntries(const TSimRequest &r, int most, int entrySize, int formSize, const QString &how);
    TSimReply ReadDepartments();
    TSimReply WriteDepartment(const TSimRequest &r);
    TSimReply ReadRecycling(const TSimRequest &r);
    TSimReply WriteRecycling(const TSimRequest &r);
    TSimReply WriteParameters(const TSimRequest &r);
    TSimReply ReadMemory(const TSimRequest &r);
    TSimReply Program(const TSimRequest &r);

    QByteArray FPLUs;         // 3000 x 38
    QByteArray FDepartments;  // 8 x 28
    QByteArray FRecycling;    // 7 x 256: 50 entries of 32 bytes, then unused bytes
    QMap<int, QByteArray> FRam;
    QMap<int, QByteArray> FRom;   // pages written by program downloads

    bool FConnected = false;
    int FPLURecordsWritten = 0;
    bool FProgramMode = false;
    int FSessionRate = 9600;
    // program download in progress
    bool FProgramStarted = false;
    quint16 FPendingWord = 0;
    QMap<int, QByteArray> FProgramBlocks;
};
