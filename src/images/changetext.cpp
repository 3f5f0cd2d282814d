/*
 * Writes fixed-width 8-bit text fields into a change record buffer. Each function fills exactly
 * its width and returns the pointer just past it, so calls can be chained field after field.
 */
#include "images/changetext.h"

#include <QByteArray>

quint8 *PutChangeText(quint8 *dst, const QString &text, int size, const TTextCodec &codec)
{
    const QByteArray bytes = codec.ToAnsi(text);
    for (int i = 0; i < size; ++i)
        dst[i] = i < bytes.size() ? quint8(bytes.at(i)) : quint8(' ');
    return dst + size;
}

quint8 *PutChangeName(quint8 *dst, const TNameBytes &name)
{
    if (name[0] == 0) {
        for (int i = 0; i < NameSize; ++i)
            dst[i] = ' ';
    } else {
        CopyBytes(dst, name.data(), NameSize);
    }
    return dst + NameSize;
}
