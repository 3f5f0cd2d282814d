#pragma once
// The register's machine parameters: their keys in section [Default] of
// SYSTEM.CFG and the parameter block written with command 1, address 0.
//
// Parameter block (zero-filled first):
//   0    2   -% rate, hundredths as 4-digit BCD
//   2    2   +% rate
//   4    1   zero
//   5  120   header lines 1..5, 24-byte text fields
// 125   40   clerk names 1..4, 10-byte text fields
// 165   10   barcode types of the prefixes 20..29
// 175    1   print density
// 176    1   paper type
// 177    1   tax-free VAT index 1..9 ("Tax-free" + 1)
// 178   16   the eight VAT rates other than the tax-free one, A to I
// A text field holds the text's first bytes; a shorter text is followed by
// zero bytes. A "Tax-free" outside 0..8 skips no rate: nine rates follow.

#include "base/textcodec.h"

#include <QString>
#include <QtGlobal>

#include <array>

class TIniFile;

constexpr int ClerkCount = 4;
constexpr int HeaderCount = 5;
constexpr int BCodeCount = 10;
constexpr int VatCount = 9;
constexpr int ClerkNameLength = 10;
constexpr int HeaderLength = 24;
constexpr int BCodeMax = 36;
constexpr int PrintDensityMin = 1;
constexpr int PrintDensityMax = 9;
constexpr int DefaultTaxFree = 8;         // VAT I
constexpr int ParameterBlockSize = 194;   // with eight VAT rates

// Offsets in the parameter block.
constexpr int ParaDecRate = 0;
constexpr int ParaIncRate = 2;
constexpr int ParaHeaders = 5;
constexpr int ParaClerks = ParaHeaders + HeaderCount * HeaderLength;     // 125
constexpr int ParaBCodes = ParaClerks + ClerkCount * ClerkNameLength;    // 165
constexpr int ParaPrintDensity = ParaBCodes + BCodeCount;                // 175
constexpr int ParaPaperType = ParaPrintDensity + 1;                      // 176
constexpr int ParaTaxFree = ParaPaperType + 1;                           // 177
constexpr int ParaVatRates = ParaTaxFree + 1;                            // 178

// The settings section and its keys.
extern const QString ParaSection;  // "Default"
QString ClerkNameKey(int n);       // "ClerkName1" .. "ClerkName4"
QString HeaderKey(int n);          // "Header1" .. "Header5"
QString BCodeKey(int n);           // "BCode1" .. "BCode10" (prefixes 20..29)
QString VatKey(int n);             // "VAT1" .. "VAT9" (VAT A .. VAT I)
extern const QString DecRateKey;   // "-% rate"
extern const QString IncRateKey;   // "+% rate"
extern const QString PrintDensityKey;
extern const QString PaperTypeKey;
extern const QString TaxFreeKey;

// The rate text of a missing key: "00", the decimal separator, "00".
QString DefaultRateText(QChar separator);

// The values of section [Default], as the dialog shows them and the file
// keeps them.
struct TParaSettings {
    std::array<QString, ClerkCount> ClerkNames;
    std::array<QString, HeaderCount> Headers;
    QString DecRate;             // rate texts: two digits, separator, two digits
    QString IncRate;
    int PrintDensity = 1;
    int PaperType = 0;           // 0 narrow, 1 wide
    std::array<int, BCodeCount> BCodes{};
    std::array<QString, VatCount> Vat;
    int TaxFree = DefaultTaxFree;  // 0 = VAT A .. 8 = VAT I
};

// Reads section [Default]; missing keys give their defaults.
TParaSettings ReadParaSettings(const TIniFile &ini, QChar separator);
// Writes every key of section [Default]; the rest of the file stays.
// Raises EFileError when the file cannot be written.
void WriteParaSettings(TIniFile &ini, const TParaSettings &settings);

// Fills block (256 bytes) with the parameter block: zero-filled, then the
// fields above. Returns the bytes that carry meaning (194, or 196 when the
// tax-free value is outside 0..8).
int BuildParameterBlock(const TParaSettings &settings, quint8 *block, const TTextCodec &codec);
