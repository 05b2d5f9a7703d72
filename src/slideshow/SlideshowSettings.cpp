/*
 * Mirrors the stored slideshow settings in published values. The constructor fills the mirrors
 * from the store, then installs handlers that write later changes back, and finally observes the
 * map settings, whose travel style can also change elsewhere. SlideshowPrefs supplies the keys,
 * fallbacks and clamps for both directions, so a value is limited on its way in and on its way
 * out.
 */
#include "slideshow/SlideshowSettings.h"

#include "platform/UserDefaults.h"
#include "slideshow/SlideshowColor.h"
#include "slideshow/SlideshowPrefs.h"

namespace vt {
namespace {

QString key(const char* k)
{
    return QString::fromLatin1(k);
}

// Builds the stored form of a colour, which the colour readers of SlideshowPrefs accept only with
// exactly four numbers.
PlistValue::Array arrayOf(const SlideshowColor::RGBA& rgba)
{
    PlistValue::Array array;
    for (double part : rgba)
        array.append(part);
    return array;
}

} // namespace

SlideshowSettings::SlideshowSettings(UserDefaults& defaults)
    : m_defaults(defaults)
{
    // Reading comes before the handlers are installed. In the other order, loading would write
    // each value straight back and turn mere fallbacks, such as a border of 4, into stored
    // settings.
    readAll();
    storeOnChange();
    m_mapObserver = NotificationCenter::shared().observe(
        MapPrefs::changed(), nullptr, [this](const Notification&) { mapSettingsChanged(); });
}

SlideshowSettings::~SlideshowSettings()
{
    // The callback holds a bare this, so it must be removed before the object is gone.
    NotificationCenter::shared().removeObserver(m_mapObserver);
}

void SlideshowSettings::readAll()
{
    using namespace SlideshowPrefs;
    const UserDefaults& d = m_defaults;
    // Taken as stored, without a lower limit: 0 is one of the offered durations, and
    // SlideshowOrder::cadencePeriod applies the floor of 0.08 seconds.
    durationSeconds.set(d.doubleValue(key(durationSecondsKey)));
    randomOrder.set(d.boolValue(key(randomOrderKey)));
    // The unqualified readers here and below come from SlideshowPrefs. A member named exactly like
    // one of them would hide it, which the Pref suffix avoids.
    rowsPref.set(rows(d));
    colsPref.set(cols(d));
    maxVideosPref.set(maxVideosSetting(d));
    twinklePref.set(d.boolValue(key(twinkleKey)));
    travelStylePref.set(MapPrefs::slideshowTravelStyle(d));
    tileSizingPref.set(tileSizing(d));
    tileZoomPref.set(tileZoom(d));
    borderThicknessPref.set(borderThickness(d));
    borderColorPref.set(SlideshowColor::fromRGBA(borderColorRGBA(d)));
    tileBackgroundColorPref.set(SlideshowColor::fromRGBA(tileBackgroundColorRGBA(d)));
    overlayShowPref.set(d.boolValue(key(overlayShowKey)));
    overlayFieldsPref.set(overlayFields(d));
    overlayColorPref.set(SlideshowColor::fromRGBA(overlayColorRGBA(d)));
    overlayJustificationPref.set(overlayJustification(d));
    overlayFontNamePref.set(d.string(key(overlayFontNameKey)).value_or(QString()));
    overlayFontSizePref.set(overlayFontSize(d));
    transitionNonePref.set(transitionNone(d));
    transitionRandomPref.set(d.boolValue(key(transitionRandomKey)));
    transitionFieldsPref.set(int(d.integer(key(transitionFieldsKey))));
    stopAfterOnePassPref.set(d.boolValue(key(stopAfterOnePassKey)));
}

void SlideshowSettings::storeOnChange()
{
    using namespace SlideshowPrefs;
    UserDefaults& d = m_defaults;
    // The handlers outlive this call. Capturing d and mirror by reference binds to the objects
    // they refer to, not to the local names, while k is a pointer parameter and must be copied.
    auto storeBool = [&d](Published<bool>& mirror, const char* k) {
        // The handler reads the mirror instead of its argument, so what gets stored is the value
        // the mirror holds at that moment.
        mirror.onDidSet([&d, &mirror, k](const bool&) { d.set(key(k), mirror.get()); });
    };
    auto storeColor = [&d](Published<QColor>& mirror, const char* k) {
        mirror.onDidSet([&d, &mirror, k](const QColor&) {
            d.set(key(k), arrayOf(SlideshowColor::rgbaComponents(mirror.get())));
        });
    };
    durationSeconds.onDidSet(
        [this, &d](const double&) { d.set(key(durationSecondsKey), durationSeconds.get()); });
    storeBool(randomOrder, randomOrderKey);
    // Only the stored number is clamped here: setting the mirror to 12 stores 10, and the handler
    // leaves the mirror itself alone.
    rowsPref.onDidSet([this, &d](const int&) { d.set(key(rowsKey), clampGrid(rowsPref.get())); });
    colsPref.onDidSet([this, &d](const int&) { d.set(key(colsKey), clampGrid(colsPref.get())); });
    maxVideosPref.onDidSet(
        [this, &d](const int&) { d.set(key(maxVideosKey), clampMaxVideos(maxVideosPref.get())); });
    storeBool(twinklePref, twinkleKey);
    // The travel style belongs to the map settings, so it is written through MapPrefs and not
    // under a slideshow key of this class.
    travelStylePref.onDidSet(
        [this, &d](const MapTravelStyle&) { MapPrefs::setSlideshowTravelStyle(d, travelStylePref.get()); });
    tileSizingPref.onDidSet([this, &d](const SlideshowSizing&) { setTileSizing(d, tileSizingPref.get()); });
    tileZoomPref.onDidSet(
        [this, &d](const double&) { d.set(key(tileZoomKey), clampZoom(tileZoomPref.get())); });
    borderThicknessPref.onDidSet([this, &d](const double&) {
        d.set(key(borderThicknessKey), clampBorder(borderThicknessPref.get()));
    });
    storeColor(borderColorPref, borderColorKey);
    storeColor(tileBackgroundColorPref, tileBackgroundColorKey);
    storeBool(overlayShowPref, overlayShowKey);
    // Stored without a mask, matching the reader, so bits that name no field survive a load and a
    // save.
    overlayFieldsPref.onDidSet(
        [this, &d](const int&) { d.set(key(overlayFieldsKey), overlayFieldsPref.get()); });
    storeColor(overlayColorPref, overlayColorKey);
    overlayJustificationPref.onDidSet(
        [this, &d](const QString&) { d.set(key(overlayJustificationKey), overlayJustificationPref.get()); });
    overlayFontNamePref.onDidSet(
        [this, &d](const QString&) { d.set(key(overlayFontNameKey), overlayFontNamePref.get()); });
    // Clamped like the border and zoom: a size of 100 is stored as 48, and NaN as 6.
    overlayFontSizePref.onDidSet([this, &d](const double&) {
        d.set(key(overlayFontSizeKey), clampFontSize(overlayFontSizePref.get()));
    });
    storeBool(transitionNonePref, transitionNoneKey);
    storeBool(transitionRandomPref, transitionRandomKey);
    transitionFieldsPref.onDidSet(
        [this, &d](const int&) { d.set(key(transitionFieldsKey), transitionFieldsPref.get()); });
    storeBool(stopAfterOnePassPref, stopAfterOnePassKey);
}

void SlideshowSettings::mapSettingsChanged()
{
    // Reads the store anew, since the notification's content is not used. When the style differs,
    // setting the mirror also runs its store handler, which writes back the value just read.
    const MapTravelStyle stored = MapPrefs::slideshowTravelStyle(m_defaults);
    // Storing the same value again announces nothing, so the exchange ends here.
    if (stored != travelStylePref.get())
        travelStylePref.set(stored);
}

} // namespace vt
