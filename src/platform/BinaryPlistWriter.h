#pragma once

#include "platform/PlistValue.h"

#include <QByteArray>

namespace vt {

// The encoder of binary property lists behind BinaryPlist::write, which says
// what it writes and what it refuses.
namespace BinaryPlistWriter {

QByteArray write(const PlistValue& root);

} // namespace BinaryPlistWriter
} // namespace vt
