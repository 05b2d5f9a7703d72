#pragma once

#include <QString>

namespace vt {

// Texts that tell why changes could not be written into files.
namespace RefusalText {

// The kind of file whose changes stay in the catalog; mixed when the items are
// of several kinds or none.
enum class CatalogOnlyNoun { video, audio, document, model3D, image, mixed };

// The noun for a count: singular for 1, plural for every other count.
QString word(CatalogOnlyNoun noun, qint64 count);

} // namespace RefusalText
} // namespace vt
