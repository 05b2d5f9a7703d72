#pragma once

#include <QString>

#include <optional>

namespace vt {

class ImageLibrary;

// The find bar's count of what a find shows.
namespace FindCount {

// Empty without an active find; "No items match" when nothing is shown;
// else "3 of 1,204 items", the numbers in the user's locale.
QString text(const ImageLibrary& library);
QString text(bool active, qint64 shown, qint64 inScope);

} // namespace FindCount
} // namespace vt
