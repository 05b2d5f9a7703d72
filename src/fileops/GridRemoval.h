#pragma once

#include "fileops/FilePrompts.h"

#include <QString>

namespace vt {

class ImageLibrary;

// Taking the selected items out of the catalog after asking; their files stay
// where they are. Main thread.
namespace GridRemoval {

// True when the user chose "Remove from Catalog". `name` empty: none.
bool confirm(FilePrompts& prompts, qsizetype count, const QString& name);
void removeSelected(ImageLibrary& library, FilePrompts& prompts);

} // namespace GridRemoval
} // namespace vt
