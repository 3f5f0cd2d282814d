// Language files from outside (qv27k-manager.LNG, edited by translators):
// the reader the programs take their texts from (TLanguageFile over the
// settings reader) and the key list used to check files against the
// program. Besides memory errors it checks that
// - every key the list names reads back, no longer than a text may be;
// - the key list, written as language file text, reads back the same.

#include "fuzztargets.h"

#include "base/languagefile.h"
#include "base/textcodec.h"

namespace {

constexpr qsizetype MaxTextLength = 2047;  // what TLanguageFile gives at most

} // namespace

int FuzzLanguageFile(const uint8_t *data, size_t size)
{
    static const QString path = FuzzScratchFile(QStringLiteral("qv27k-manager.LNG"));
    const QByteArray bytes = FuzzBytes(data, size);
    WriteFuzzFile(path, bytes);

    const QList<TLanguageKey> keys = ParseLanguageFileText(bytes, FuzzCodec());
    const QString missing = QStringLiteral("\x01missing");
    {
        const TLanguageFile file(path, FuzzCodec());
        for (const TLanguageKey &key : keys) {
            const QString value = file.Read(key.Section, key.Key, missing);
            FUZZ_CHECK(value.size() <= MaxTextLength);
        }
        QStringList array = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        ReadTextArray(file, QStringLiteral("Main Texts"), array, 2);
        FUZZ_CHECK(array.size() == 3);
        QString text = QStringLiteral("default");
        ReadStringKey(file, QStringLiteral("Title"), text);
        FUZZ_CHECK(text.size() <= MaxTextLength);
    }

    FUZZ_CHECK(ParseLanguageFileText(LanguageFileText(keys, FuzzCodec()), FuzzCodec()) == keys);
    return 0;
}
