/*
 * Translates map settings between enum values and stored text, and reads and writes them in the
 * UserDefaults passed in. Readers check what is stored and answer with a default, or with no
 * value, when it does not fit. Most setters go through store(), which writes first and then posts
 * a notification if the effective value changed; the two loupe style setters write directly and
 * post nothing.
 */
#include "map/MapPrefs.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace vt {

namespace MapKinds {

namespace {
// Finds the value by spelling out each candidate with rawValue() and comparing, so reading and
// writing share one set of words. A value missing from its all...() list could be written but not
// read back. The match is exact: "fly" fails on cut and then matches fly, while "Fly" gives
// nullopt.
template <class E> std::optional<E> fromRaw(const QString& raw, const QList<E>& all)
{
    for (E e : all) {
        if (rawValue(e) == raw)
            return e;
    }
    return std::nullopt;
}
} // namespace

QString rawValue(MapWindowsMode mode)
{
    return mode == MapWindowsMode::oneForAll ? QStringLiteral("one") : QStringLiteral("each");
}

QString rawValue(MapStyle style)
{
    switch (style) {
    case MapStyle::standardLight:
        return QStringLiteral("standardLight");
    case MapStyle::standardDark:
        return QStringLiteral("standardDark");
    case MapStyle::satellite:
        return QStringLiteral("satellite");
    case MapStyle::hybrid:
        return QStringLiteral("hybrid");
    }
    // Not reached for the four listed styles. With no default case, a compiler can warn when a new
    // style lacks its word.
    return {};
}

QString rawValue(MapTravelStyle style)
{
    switch (style) {
    case MapTravelStyle::cut:
        return QStringLiteral("cut");
    case MapTravelStyle::fly:
        return QStringLiteral("fly");
    case MapTravelStyle::hop:
        return QStringLiteral("hop");
    case MapTravelStyle::ballistic:
        return QStringLiteral("ballistic");
    }
    return {};
}

std::optional<MapWindowsMode> windowsMode(const QString& raw)
{
    return fromRaw(raw, allWindowsModes());
}

std::optional<MapStyle> style(const QString& raw)
{
    return fromRaw(raw, allStyles());
}

std::optional<MapTravelStyle> travelStyle(const QString& raw)
{
    return fromRaw(raw, allTravelStyles());
}

const QList<MapWindowsMode>& allWindowsModes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<MapWindowsMode> all { MapWindowsMode::oneForAll, MapWindowsMode::eachCatalog };
    return all;
}

const QList<MapStyle>& allStyles()
{
    static const QList<MapStyle> all { MapStyle::standardLight, MapStyle::standardDark, MapStyle::satellite,
        MapStyle::hybrid };
    return all;
}

const QList<MapTravelStyle>& allTravelStyles()
{
    static const QList<MapTravelStyle> all { MapTravelStyle::cut, MapTravelStyle::fly, MapTravelStyle::hop,
        MapTravelStyle::ballistic };
    return all;
}

} // namespace MapKinds

namespace MapPrefs {

namespace {

// These keys name values already saved; changing one makes the earlier setting unreachable and
// brings back its default.
const QString kWindows = QStringLiteral("VT.map.windows");
const QString kStyle = QStringLiteral("VT.map.style");
const QString kThumbBelow = QStringLiteral("VT.map.thumbnailBelowPin");
const QString kShowsScale = QStringLiteral("VT.map.showsScale");
const QString kManual = QStringLiteral("VT.map.travelStyle.manual");
const QString kSlideshow = QStringLiteral("VT.map.travelStyle.slideshow");
const QString kLoupe = QStringLiteral("VT.map.loupe");
const QString kLoupeZoomPanel = QStringLiteral("VT.map.loupeZoomPanel");
const QString kLoupeStyle = QStringLiteral("VT.map.loupeStyle");
const QString kLoupeInnerStyle = QStringLiteral("VT.map.loupeInnerStyle");

// A value that is not a string yields a null QString, so callers treat it like an unknown word and
// fall back.
QString textAt(const UserDefaults& d, const QString& key)
{
    const PlistValue v = d.object(key);
    return v.isString() ? v.toString() : QString();
}

// Tells a stored false from no usable value, which matters for settings that default to true. A
// value of another type also gives the fallback.
bool boolOr(const UserDefaults& d, const QString& key, bool fallback)
{
    const PlistValue v = d.object(key);
    return v.isBool() ? v.toBool() : fallback;
}

// Width and height count only together: 300 by 0 gives no size rather than half of one.
std::optional<MapSize> sizeAt(const UserDefaults& d, const QString& w, const QString& h)
{
    const double width = d.doubleValue(w);
    const double height = d.doubleValue(h);
    if (width > 0 && height > 0)
        return MapSize { width, height };
    return std::nullopt;
}

// Accepts an array of exactly two numbers: [120, 80] becomes MapPoint { 120, 80 }, while one or
// three entries give none. Unlike sizeAt(), it lets zero and negative numbers through.
std::optional<MapPoint> pairAt(const UserDefaults& d, const QString& key)
{
    const PlistValue v = d.object(key);
    if (!v.isArray())
        return std::nullopt;
    const PlistValue::Array a = v.toArray();
    if (a.size() != 2 || !a.at(0).isNumber() || !a.at(1).isNumber())
        return std::nullopt;
    return MapPoint { a.at(0).toDouble(), a.at(1).toDouble() };
}

// All settings share one notification name; the entry under whatKey() tells listeners which one
// changed.
void post(What what)
{
    NotificationCenter::shared().post(changed(), { { whatKey(), text(what) } });
}

// The caller reads `before` through the getter, so it is the effective value, default included.
// With no style stored, setting standardLight writes the key but posts nothing, because the getter
// already answered standardLight. Writing comes before posting so that a listener reading the
// setting back finds the new value.
template <class T>
void store(UserDefaults& d, const QString& key, T before, T now, const PlistValue& value, What what)
{
    d.set(key, value);
    if (before != now)
        post(what);
}

} // namespace

QString text(What what)
{
    switch (what) {
    case What::style:
        return QStringLiteral("style");
    case What::thumbnailBelowPin:
        return QStringLiteral("thumbnailBelowPin");
    case What::showsScaleBar:
        return QStringLiteral("showsScaleBar");
    case What::manualTravel:
        return QStringLiteral("manualTravel");
    case What::slideshowTravel:
        return QStringLiteral("slideshowTravel");
    case What::showLoupe:
        return QStringLiteral("showLoupe");
    case What::showLoupeZoomPanel:
        return QStringLiteral("showLoupeZoomPanel");
    case What::mapWindows:
        return QStringLiteral("mapWindows");
    }
    return {};
}

QString changed()
{
    return QStringLiteral("VT.mapPrefsChanged");
}

QString whatKey()
{
    return QStringLiteral("what");
}

MapWindowsMode mapWindows(const UserDefaults& d)
{
    // Only the exact word "one" selects a shared window; "each", unknown text and a missing value
    // all mean one per catalog.
    return textAt(d, kWindows) == u"one" ? MapWindowsMode::oneForAll : MapWindowsMode::eachCatalog;
}

MapStyle mapStyle(const UserDefaults& d)
{
    return MapKinds::style(textAt(d, kStyle)).value_or(MapStyle::standardLight);
}

bool thumbnailBelowPin(const UserDefaults& d)
{
    return d.boolValue(kThumbBelow);
}

bool showsScaleBar(const UserDefaults& d)
{
    return boolOr(d, kShowsScale, true);
}

MapTravelStyle manualTravelStyle(const UserDefaults& d)
{
    return MapKinds::travelStyle(textAt(d, kManual)).value_or(MapTravelStyle::cut);
}

MapTravelStyle slideshowTravelStyle(const UserDefaults& d)
{
    // The slideshow falls back to fly, whereas manual travel falls back to cut.
    return MapKinds::travelStyle(textAt(d, kSlideshow)).value_or(MapTravelStyle::fly);
}

bool showLoupe(const UserDefaults& d)
{
    return d.boolValue(kLoupe);
}

bool showLoupeZoomPanel(const UserDefaults& d)
{
    return boolOr(d, kLoupeZoomPanel, true);
}

std::optional<MapSize> loupeSize(const UserDefaults& d)
{
    return sizeAt(d, QStringLiteral("VT.map.loupeWidth"), QStringLiteral("VT.map.loupeHeight"));
}

std::optional<MapSize> loupeInnerSize(const UserDefaults& d)
{
    return sizeAt(d, QStringLiteral("VT.map.loupeInnerWidth"), QStringLiteral("VT.map.loupeInnerHeight"));
}

std::optional<MapPoint> loupePosition(const UserDefaults& d)
{
    // Despite the key's name, this holds just a position; the size has its own two keys. An array
    // of four numbers would be refused by pairAt() and give no position.
    return pairAt(d, QStringLiteral("VT.map.loupeFrame"));
}

std::optional<MapPoint> loupeInnerPosition(const UserDefaults& d)
{
    return pairAt(d, QStringLiteral("VT.map.loupeInnerPos"));
}

std::optional<MapPoint> loupePanelOffset(const UserDefaults& d)
{
    return pairAt(d, QStringLiteral("VT.map.loupePanelSpot"));
}

// No default is filled in: an unset or unknown style comes back as nullopt, and the caller decides
// what to show then.
std::optional<MapStyle> loupeOuterStyle(const UserDefaults& d)
{
    return MapKinds::style(textAt(d, kLoupeStyle));
}

std::optional<MapStyle> loupeInnerStyle(const UserDefaults& d)
{
    return MapKinds::style(textAt(d, kLoupeInnerStyle));
}

void setMapWindows(UserDefaults& d, MapWindowsMode mode)
{
    // mapWindows(d) is evaluated before store() runs its body, so it still gives the old mode.
    store(d, kWindows, mapWindows(d), mode, MapKinds::rawValue(mode), What::mapWindows);
}

void setMapStyle(UserDefaults& d, MapStyle style)
{
    store(d, kStyle, mapStyle(d), style, MapKinds::rawValue(style), What::style);
}

void setThumbnailBelowPin(UserDefaults& d, bool on)
{
    // `on` goes in twice: first as the new value to compare, then converted to the PlistValue that
    // is written.
    store(d, kThumbBelow, thumbnailBelowPin(d), on, on, What::thumbnailBelowPin);
}

void setShowsScaleBar(UserDefaults& d, bool on)
{
    store(d, kShowsScale, showsScaleBar(d), on, on, What::showsScaleBar);
}

void setManualTravelStyle(UserDefaults& d, MapTravelStyle style)
{
    store(d, kManual, manualTravelStyle(d), style, MapKinds::rawValue(style), What::manualTravel);
}

void setSlideshowTravelStyle(UserDefaults& d, MapTravelStyle style)
{
    store(d, kSlideshow, slideshowTravelStyle(d), style, MapKinds::rawValue(style), What::slideshowTravel);
}

void setShowLoupe(UserDefaults& d, bool on)
{
    store(d, kLoupe, showLoupe(d), on, on, What::showLoupe);
}

void setShowLoupeZoomPanel(UserDefaults& d, bool on)
{
    store(d, kLoupeZoomPanel, showLoupeZoomPanel(d), on, on, What::showLoupeZoomPanel);
}

// Passing nullopt removes the key, so loupeOuterStyle() answers nullopt again instead of a stored
// word. Nothing is posted here, so a caller that needs the loupe redrawn must see to it itself.
void setLoupeOuterStyle(UserDefaults& d, std::optional<MapStyle> style)
{
    if (style)
        d.set(kLoupeStyle, MapKinds::rawValue(*style));
    else
        d.remove(kLoupeStyle);
}

void setLoupeInnerStyle(UserDefaults& d, std::optional<MapStyle> style)
{
    if (style)
        d.set(kLoupeInnerStyle, MapKinds::rawValue(*style));
    else
        d.remove(kLoupeInnerStyle);
}

const QStringList& loupeGeometryKeys()
{
    // Holds the keys of the loupe's and its inner part's position and size. They must match the
    // literals in the getters above, as no shared constant ties them together.
    // "VT.map.loupePanelSpot" is not in the list, so code that walks it leaves the panel offset
    // alone.
    static const QStringList keys { QStringLiteral("VT.map.loupeFrame"), QStringLiteral("VT.map.loupeWidth"),
        QStringLiteral("VT.map.loupeHeight"), QStringLiteral("VT.map.loupeInnerPos"),
        QStringLiteral("VT.map.loupeInnerWidth"), QStringLiteral("VT.map.loupeInnerHeight") };
    return keys;
}

} // namespace MapPrefs
} // namespace vt
