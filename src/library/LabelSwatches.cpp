/*
 * Supplies what the label filter swatches show and do: their order, their colours, their states
 * and the effect of a click. The order list drives the bar, so a state's place in the bar matches
 * the class at the same place in that list. Colours come from one switch over the labels, and the
 * contrast functions decide whether such a colour can serve as text on a given background.
 */
#include "library/LabelSwatches.h"
#include "library/LibraryFilter.h"

#include <algorithm>
#include <cmath>

namespace vt::LabelSwatches {

const QList<int>& swatchClasses()
{
    static const QList<int> classes { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 };
    return classes;
}

QColor displayColor(LabelColor label)
{
    switch (label) {
    case LabelColor::red:
        return QColor(255, 66, 66);
    case LabelColor::green:
        return QColor(48, 209, 48);
    case LabelColor::blue:
        return QColor(0, 145, 255);
    case LabelColor::brown:
        return QColor(171, 127, 82);
    case LabelColor::pink:
        return QColor(240, 0, 240);
    case LabelColor::orange:
        return QColor(240, 128, 32);
    case LabelColor::yellow:
        return QColor(240, 240, 0);
    case LabelColor::cyan:
        return QColor(60, 254, 254);
    case LabelColor::grey:
        return QColor(155, 155, 155);
    }
    // Reached only by a value outside the enum; the result is an invalid QColor.
    return {};
}

std::optional<QColor> classColor(int labelClass)
{
    // Class 0, the no-label swatch, lies outside 1 to 9 and so gets no colour.
    const std::optional<LabelColor> label = LabelColors::fromRawValue(labelClass);
    if (!label)
        return std::nullopt;
    return displayColor(*label);
}

namespace {

// The least contrast at which a coloured caption still reads; the usual
// measure asks this much of large text and of marks that must be seen.
constexpr double kReadableContrast = 3.0;

double luminance(const QColor& colour)
{
    // Undoes the sRGB curve per channel, because the weights below apply to linear light.
    const auto linear
        = [](float c) { return c <= 0.03928f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, const QColor& readable)
{
    // Yellow (240, 240, 0) on white has a luminance of about 0.81, giving 1.05 / 0.86 or about
    // 1.2, so `readable` is returned.
    return contrast(wanted, background) >= kReadableContrast ? wanted : readable;
}

Bar bar(const ImageLibrary& library)
{
    Bar made;
    for (int labelClass : swatchClasses()) {
        // Hidden is tested first, so a class that is both hidden and mixed shows as off.
        if (library.hiddenLabelClasses->contains(labelClass))
            made.states.append(State::off);
        else if (library.cachedMixedClasses().contains(labelClass))
            made.states.append(State::mixed);
        else
            made.states.append(State::on);
    }
    made.isEmpty = library.assets->isEmpty();
    return made;
}

void click(ImageLibrary& library, int labelClass, bool alt)
{
    if (alt)
        LibraryFilter::soloSwatch(library, labelClass);
    else
        LibraryFilter::toggleSwatch(library, labelClass);
}

} // namespace vt::LabelSwatches
