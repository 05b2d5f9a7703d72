#pragma once

#include "library/ImageLibrary.h"
#include "library/LabelColor.h"
#include "library/LibraryFilter.h"

#include <QColor>
#include <QList>

#include <optional>

namespace vt {

// The label filter swatches of the toolbar: one square per colour label and
// one for items without a label, showing and changing the library's filter.
namespace LabelSwatches {

using State = LibraryFilter::SwatchState;

// Swatch order, left to right: the nine labels, then no label (0).
const QList<int>& swatchClasses();

// The display colour of a label: swatches, tiles, list rows, the pane and the
// media file name all use it.
QColor displayColor(LabelColor label);
// None for the no-label swatch.
std::optional<QColor> classColor(int labelClass);

// How far apart two colours stand in lightness, from 1 (the same) to 21
// (black and white), as the usual readability measure counts it.
double contrast(const QColor& a, const QColor& b);
// The colour to draw text of colour `wanted` on `background` in: itself where
// it reads there, else `readable` (the selection's own text colour, say).
QColor readableOn(const QColor& wanted, const QColor& background, const QColor& readable);

struct Bar {
    QList<State> states; // in swatch order
    bool isEmpty = false; // no items: the bar is disabled
    bool operator==(const Bar&) const = default;
};
Bar bar(const ImageLibrary& library);

// A click: with Alt the class alone (or everything again), else show or hide it.
void click(ImageLibrary& library, int labelClass, bool alt);

} // namespace LabelSwatches
} // namespace vt
