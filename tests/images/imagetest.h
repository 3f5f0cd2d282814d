#pragma once
// Helpers of the record image tests.

#include "common/testsupport.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>

inline const quint8 *Bytes(const QByteArray &a) { return reinterpret_cast<const quint8 *>(a.constData()); }

inline QByteArray Wire(const quint8 *p, int n) { return QByteArray(reinterpret_cast<const char *>(p), n); }

// hex text that GoogleTest prints readably
inline std::string Hex(const QByteArray &a) { return HexBytes(a).toStdString(); }
