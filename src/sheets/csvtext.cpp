#include "sheets/csvtext.h"

#include "base/errors.h"
#include "sheets/sheettexts.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <csv.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// A field of the title line is quoted when it holds any separator a reader
// may take, not only the one in use: the reader tells the separator from the
// title line's unquoted ones.
enum TLineKind { lkTitles, lkRow };

bool NeedsQuotes(const QByteArray &field, char separator, TLineKind line)
{
    if (field.isEmpty())
        return false;
    if (field.front() == ' ' || field.back() == ' ' || field.front() == '\t' || field.back() == '\t')
        return true;
    for (char c : field)
        if (c == separator || c == '"' || c == '\r' || c == '\n'
            || (line == lkTitles && (c == '\t' || c == ';' || c == ',')))
            return true;
    return false;
}

// A plain number, as a spreadsheet reads it: a sign, digits and decimals.
bool IsPlainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    return number.match(text).hasMatch();
}

// Whether a spreadsheet would take the text for a formula (or the start of
// one) or would drop its first character: it is written with a leading '.
// A text beginning with ' is marked too, so that reading takes exactly one
// ' off every marked text.
bool NeedsFormulaMark(const QString &text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=': case '@': case '\t': case '\r': case '\'':
        return true;
    case '+': case '-':
        return !IsPlainNumber(text);
    default:
        return false;
    }
}

void AppendField(QByteArray &out, const QString &text, char separator, TLineKind line)
{
    const QByteArray field = WithFormulaMark(text).toUtf8();
    if (!NeedsQuotes(field, separator, line)) {
        out += field;
        return;
    }
    // every quote doubled and two around: at most twice the size plus two
    const qsizetype at = out.size();
    out.resize(at + 2 * field.size() + 2);
    const size_t written = csv_write(out.data() + at, size_t(out.size() - at), field.constData(), size_t(field.size()));
    out.resize(at + qsizetype(written));
}

void AppendRecord(QByteArray &out, const QStringList &fields, char separator, TLineKind line)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += separator;
        AppendField(out, fields.at(i), separator, line);
    }
    out += "\r\n";
}

// The separator of the first line: the most frequent of TAB, ';' and ','
// outside quotes (in that order on a tie); the written one when none is.
char DetectSeparator(const QByteArray &bytes, QChar decimalSeparator)
{
    const std::array<char, 3> candidates = {'\t', ';', ','};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (char c : bytes) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted)
            for (size_t i = 0; i < candidates.size(); ++i)
                if (c == candidates[i])
                    ++counts[i];
    }
    size_t best = 0;
    for (size_t i = 1; i < candidates.size(); ++i)
        if (counts[i] > counts[best])
            best = i;
    return counts[best] > 0 ? candidates[best] : CsvSeparator(decimalSeparator);
}

int NoBlanks(unsigned char) { return 0; }

struct TParseState {
    TCsvEncoding Encoding;
    const TTextCodec &Codec;
    QList<TCsvRecord> Records;
    QStringList Fields;
    int Line = 1;  // the line of the byte last consumed
    int RecordLine = 0;

    QString Decode(const char *data, size_t len) const
    {
        const QByteArray raw = QByteArray::fromRawData(data, qsizetype(len));
        return WithoutFormulaMark(Encoding == ceCodePage ? Codec.FromAnsi(raw) : QString::fromUtf8(raw));
    }
};

}  // namespace

QString WithFormulaMark(const QString &text)
{
    return NeedsFormulaMark(text) ? QLatin1Char('\'') + text : text;
}

QString WithoutFormulaMark(const QString &text)
{
    if (text.startsWith(QLatin1Char('\'')) && NeedsFormulaMark(text.mid(1)))
        return text.mid(1);
    return text;
}

char CsvSeparator(QChar decimalSeparator) { return decimalSeparator == QLatin1Char(',') ? ';' : ','; }

QByteArray CsvBytes(const QStringList &titles, const QList<QStringList> &rows, char separator)
{
    QByteArray out = Bom;
    out.reserve(64 * (rows.size() + 1));
    AppendRecord(out, titles, separator, lkTitles);
    for (const QStringList &row : rows)
        AppendRecord(out, row, separator, lkRow);
    return out;
}

TCsvText ParseCsv(const QByteArray &input, const QString &name, const TTextCodec &codec)
{
    TCsvText result;
    QByteArray bytes = input;
    if (bytes.startsWith(Bom)) {
        bytes.remove(0, Bom.size());
        result.Encoding = ceUtf8Bom;
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(bytes);
        result.Encoding = utf8.hasError() ? ceCodePage : ceUtf8;
    }
    result.Separator = DetectSeparator(bytes, codec.DecimalSeparator());

    csv_parser parser;
    // RFC 4180 strictly: a quote only around a field (doubled inside it)
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw EAppError(SheetTexts.OutOfMemory.arg(name));
    csv_set_delim(&parser, static_cast<unsigned char>(result.Separator));
    csv_set_space_func(&parser, NoBlanks);

    TParseState state{result.Encoding, codec, {}, {}, 1, 0};
    const auto field = [](void *data, size_t len, void *p) {
        auto *s = static_cast<TParseState *>(p);
        const char *text = static_cast<const char *>(data);
        if (s->Fields.isEmpty())  // the record starts as many lines up as its first field spans
            s->RecordLine = s->Line - int(std::count(text, text + len, '\n'));
        s->Fields << s->Decode(text, len);
    };
    const auto record = [](int, void *p) {
        auto *s = static_cast<TParseState *>(p);
        bool blank = true;
        for (const QString &f : s->Fields)
            blank = blank && f.isEmpty();
        if (!blank)
            s->Records.append({s->RecordLine, s->Fields});
        s->Fields.clear();
    };
    // fed line by line, so that each record knows the line it starts on
    const char *data = bytes.constData();
    const size_t size = size_t(bytes.size());
    size_t at = 0;
    bool failed = false;
    while (at < size && !failed) {
        const char *lf = static_cast<const char *>(memchr(data + at, '\n', size - at));
        const size_t end = lf ? size_t(lf - data) + 1 : size;
        const size_t n = csv_parse(&parser, data + at, end - at, field, record, &state);
        failed = n != end - at;
        at = end;
        if (!failed && lf)
            ++state.Line;
    }
    if (!failed)
        failed = csv_fini(&parser, field, record, &state) != 0;
    csv_free(&parser);
    if (failed) {
        const int line = state.Line;
        throw EAppError(SheetTexts.NotCsv.arg(name).arg(line));
    }
    result.Records = std::move(state.Records);
    return result;
}
