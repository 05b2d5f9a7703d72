#pragma once

#include "platform/PlistValue.h"

#include <QByteArray>
#include <QString>

namespace vt::BinaryPlist {

// Containers may nest this deep, counting the outermost one; deeper values are
// refused on reading and writing alike.
constexpr int kMaxDepth = 512;

// True when the bytes start with the "bplist00" signature.
bool looksBinary(const QByteArray& bytes);

// Decodes a "bplist00" file. On failure returns an invalid value and, when
// `error` is given, a sentence saying what is wrong. The input is untrusted:
// every size, offset and reference is checked before use.
PlistValue read(const QByteArray& bytes, QString* error = nullptr);

// Encodes a value as "bplist00". Returns empty bytes when the value holds an
// invalid value or nests deeper than kMaxDepth, as such a file could not be read.
QByteArray write(const PlistValue& root);

} // namespace vt::BinaryPlist
