/*
 * Reads slideshow settings from a UserDefaults store and turns them into typed values. A missing
 * value or one of the wrong type gives a fallback in the readers that check the type, and the
 * grid, video, zoom, border and font size numbers are clamped to their limits. Some defaults live
 * in registrationDefaults and apply only once registered, while others sit in the reader itself.
 * The overloads without a store repeat the same read on the shared one.
 */
#include "slideshow/SlideshowPrefs.h"

#include "platform/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace vt::SlideshowPrefs {
namespace {

QString key(const char* k)
{
    return QString::fromLatin1(k);
}

// The stored number, else the fallback.
double number(const UserDefaults& d, const char* k, double fallback)
{
    const PlistValue v = d.object(key(k));
    return v.isNumber() ? v.toDouble() : fallback;
}

// All or nothing: anything but an array of exactly four numbers gives the whole fallback, so
// stored and default components never mix. The components are passed on as stored, without a range
// check.
SlideshowColor::RGBA color(const UserDefaults& d, const char* k, SlideshowColor::RGBA fallback)
{
    const PlistValue v = d.object(key(k));
    if (!v.isArray())
        return fallback;
    const PlistValue::Array array = v.toArray();
    if (array.size() != 4)
        return fallback;
    SlideshowColor::RGBA rgba;
    for (const PlistValue& part : array) {
        if (!part.isNumber())
            return fallback;
        rgba.append(part.toDouble());
    }
    return rgba;
}

} // namespace

// The readers of the grid and video settings have no default of their own, only a clamp. A stored
// 0 therefore gives the minimum of 1, even for the video limit, whose registered value is 4.
QMap<QString, PlistValue> registrationDefaults()
{
    return { { key(durationSecondsKey), 4.0 }, { key(rowsKey), 1 }, { key(colsKey), 1 },
        { key(maxVideosKey), 4 } };
}

int clampGrid(std::int64_t value)
{
    // Clamping in 64 bits before narrowing keeps huge values from wrapping: 4294967298 gives 10,
    // while narrowing it to int first would give 2.
    return int(std::clamp<std::int64_t>(value, minGrid, maxGrid));
}

int clampMaxVideos(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, minVideos, maxVideos));
}

double clampZoom(double value)
{
    // NaN is handled apart because every comparison with it is false, so std::clamp would hand it
    // back unchanged. Infinity needs no such care and gives 16.
    return std::isnan(value) ? minZoom : std::clamp(value, minZoom, maxZoom);
}

double clampBorder(double value)
{
    return std::isnan(value) ? minBorder : std::clamp(value, minBorder, maxBorder);
}

double clampFontSize(double value)
{
    return std::isnan(value) ? minFontSize : std::clamp(value, minFontSize, maxFontSize);
}

int rows(const UserDefaults& d)
{
    return clampGrid(d.integer(key(rowsKey)));
}

int cols(const UserDefaults& d)
{
    return clampGrid(d.integer(key(colsKey)));
}

int maxVideosSetting(const UserDefaults& d)
{
    return clampMaxVideos(d.integer(key(maxVideosKey)));
}

double tileZoom(const UserDefaults& d)
{
    return clampZoom(d.doubleValue(key(tileZoomKey)));
}

SlideshowSizing tileSizing(const UserDefaults& d)
{
    const PlistValue v = d.object(key(tileSizingKey));
    if (!v.isString())
        return SlideshowSizing::scaleToFit;
    // A string that names no sizing falls back just like a value of another type.
    return SlideshowSizings::fromRawValue(v.toString()).value_or(SlideshowSizing::scaleToFit);
}

void setTileSizing(UserDefaults& d, SlideshowSizing sizing)
{
    d.set(key(tileSizingKey), SlideshowSizings::rawValue(sizing));
}

double borderThickness(const UserDefaults& d)
{
    // A missing border must differ from a border of 0: nothing stored gives 4, a stored 0 stays 0
    // and a stored 100 becomes 40.
    return clampBorder(number(d, borderThicknessKey, 4));
}

SlideshowColor::RGBA borderColorRGBA(const UserDefaults& d)
{
    return color(d, borderColorKey, { 0, 0, 0, 1 });
}

SlideshowColor::RGBA tileBackgroundColorRGBA(const UserDefaults& d)
{
    return color(d, tileBackgroundColorKey, { 0, 0, 0, 1 });
}

SlideshowColor::RGBA overlayColorRGBA(const UserDefaults& d)
{
    return color(d, overlayColorKey, { 1, 1, 1, 1 });
}

int overlayFields(const UserDefaults& d)
{
    const PlistValue v = d.object(key(overlayFieldsKey));
    // A stored 0 is kept and means that no field is chosen; only a missing or non-integer value
    // gives the default set.
    return v.isInteger() ? int(v.toInt64()) : defaultOverlayFields;
}

double overlayFontSize(const UserDefaults& d)
{
    return clampFontSize(number(d, overlayFontSizeKey, 11));
}

bool transitionNone(const UserDefaults& d)
{
    const PlistValue v = d.object(key(transitionNoneKey));
    // The type is tested first so that a missing or non-Boolean value counts as true.
    return v.isBool() ? v.toBool() : true;
}

QString overlayJustification(const UserDefaults& d)
{
    // Any stored string is returned unchanged, so callers must cope with words they do not know.
    return d.string(key(overlayJustificationKey)).value_or(QStringLiteral("center"));
}

SlideshowSizing tileSizing()
{
    return tileSizing(UserDefaults::shared());
}

double borderThickness()
{
    return borderThickness(UserDefaults::shared());
}

SlideshowColor::RGBA borderColorRGBA()
{
    return borderColorRGBA(UserDefaults::shared());
}

SlideshowColor::RGBA tileBackgroundColorRGBA()
{
    return tileBackgroundColorRGBA(UserDefaults::shared());
}

SlideshowColor::RGBA overlayColorRGBA()
{
    return overlayColorRGBA(UserDefaults::shared());
}

int overlayFields()
{
    return overlayFields(UserDefaults::shared());
}

double overlayFontSize()
{
    return overlayFontSize(UserDefaults::shared());
}

bool transitionNone()
{
    return transitionNone(UserDefaults::shared());
}

} // namespace vt::SlideshowPrefs
