#pragma once

#include <QString>

namespace vt {

// The folding under which find compares texts: accents and other combining
// marks dropped, full-width forms made half-width, and, unless the case is to
// be kept, full case folding ("ß" folds to "ss"). Pure; any thread.
namespace FindFold {

QString fold(const QString& text, bool keepCase);

} // namespace FindFold
} // namespace vt
