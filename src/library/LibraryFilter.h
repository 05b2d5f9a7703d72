#pragma once

#include "library/FindSearchIn.h"
#include "library/ImageLibrary.h"

#include <QSet>
#include <QUuid>

namespace vt {

// The commands that change what a catalog shows: label swatches, items hidden
// one by one, and the find's settings. Each change recomputes the shown list
// through the library's reactions. Main thread.
namespace LibraryFilter {

enum class SwatchState { on, off, mixed };
SwatchState swatchState(const ImageLibrary& library, int labelClass);
bool isActive(const ImageLibrary& library);

void soloSwatch(ImageLibrary& library, int labelClass);
void toggleSwatch(ImageLibrary& library, int labelClass);
void showAll(ImageLibrary& library);
void showHidden(ImageLibrary& library);
void showSelected(ImageLibrary& library);
void hideSelected(ImageLibrary& library);
// Puts back the filter an opened catalog stored.
void restore(ImageLibrary& library, QSet<int> hiddenClasses, QSet<QUuid> individuallyHidden);

// Another Search in group or Match Case runs the find again at once; another
// scope only shows the matches of the new scope.
void setFindSearchIn(ImageLibrary& library, FindSearchIn choice);
void setFindMatchCase(ImageLibrary& library, bool on);
void setFindScope(ImageLibrary& library, ImageLibrary::FindScope scope);

} // namespace LibraryFilter
} // namespace vt
