#pragma once
// Pieces of the change record texts that accompany changed PLUs and
// departments: fixed-width fields of 8-bit text.

#include "images/codecs.h"

// Writes the first `size` bytes of the text in the code page, padded with
// spaces when it is shorter; returns dst + size.
quint8 *PutChangeText(quint8 *dst, const QString &text, int size, const TTextCodec &codec);
// Writes the 12 name bytes, or 12 spaces when the first name byte is 0;
// returns dst + 12.
quint8 *PutChangeName(quint8 *dst, const TNameBytes &name);
