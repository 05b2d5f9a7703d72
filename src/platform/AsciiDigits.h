#pragma once

#include <QString>

#include <optional>

namespace vt {

// Fixed-width numbers in dates and times written as text.
namespace AsciiDigits {

// The number the `count` ASCII digits at `at` write, moving `at` past them;
// none when the text ends first or a character is no ASCII digit.
std::optional<int> read(const QString& text, qsizetype& at, qsizetype count);

} // namespace AsciiDigits
} // namespace vt
