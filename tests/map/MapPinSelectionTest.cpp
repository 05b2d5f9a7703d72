/*
 * Checks which photos of a library become map pins and what each pin carries.
 * MapPinSelection::pins takes the library, an optional slideshow item, the trust settings and a
 * lookup for cached pictures. Without a slideshow item the selection decides; with one, that item
 * alone does. The tests fill a Catalog with made-up assets and compare the names, in order, or the
 * fields of the pins that come back.
 */
#include "../library/LibraryFixtures.h"

#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "map/MapPinSelection.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::picture;

// Builds the function that writes a photo's GPS metadata. An empty optional leaves that coordinate
// unset, which is how a half-complete position is made. Everything is captured by value, so the
// function may run after the arguments are gone.
std::function<void(ExtendedMetadata&)> at(
    std::optional<double> lat, std::optional<double> lon, const QString& model = QStringLiteral("Pocket"))
{
    return [=](ExtendedMetadata& m) {
        m.setLatitude(lat);
        m.setLongitude(lon);
        m.setMake(QStringLiteral("Acme"));
        m.setModel(model);
        m.setGpsTimestamp(PlistDate { 700000000 });
    };
}

// The order of the members matters: the settings file lies in the folder and the trust settings
// are kept in those defaults, so each is built after, and destroyed before, what it relies on.
struct Catalog {
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("settings.json")) };
    GPSTrust trust { defaults };
    ImageLibrary library;
};

QStringList names(const QList<PhotoPin>& pins)
{
    QStringList out;
    for (const PhotoPin& p : pins)
        out << p.name;
    return out;
}

TEST(MapPinSelectionTest, WhichSelectedItemsBecomePins)
{
    const ImageAsset a = picture(QStringLiteral("a.jpg"), at(47.1, 8.1));
    const ImageAsset b = picture(QStringLiteral("b.jpg"), at(47.2, 8.2));
    const ImageAsset c = picture(QStringLiteral("c.jpg"), at(47.3, 8.3));
    const ImageAsset noLongitude = picture(QStringLiteral("half.jpg"), at(47.4, std::nullopt));
    const ImageAsset none = picture(QStringLiteral("none.jpg"));
    // The different model gives this photo a trust key of its own. Distrusting that key leaves a,
    // b and c, which share the default model, untouched.
    const ImageAsset untrusted
        = picture(QStringLiteral("drone.jpg"), at(46.0, 7.0, QStringLiteral("Drifter")));
    // Built directly rather than through picture(), so it has no metadata at all, whereas none.jpg
    // has been given metadata without a position.
    ImageAsset unread(QUuid::createUuid(), QStringLiteral("/photos/unread.jpg"), QStringLiteral("jpg"));

    struct Case {
        const char* what;
        QList<QUuid> selected;
        QStringList pins;
    };
    const Case cases[] = {
        { "nothing selected", {}, {} },
        { "library order, not selection order", { c.id(), a.id(), b.id() }, { "a.jpg", "b.jpg", "c.jpg" } },
        { "a latitude without a longitude", { noLongitude.id(), b.id() }, { "b.jpg" } },
        { "no GPS, no metadata", { none.id(), unread.id() }, {} },
        { "an untrusted device", { untrusted.id(), a.id() }, { "a.jpg" } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Catalog cat;
        // Trust is set per device key, derived from the photo's metadata, and not per photo. The
        // catalog is new for each case, so it has to be set again.
        cat.trust.set(GPSFacts::trustKey(*untrusted.extendedMetadata()), false);
        cat.library.assets.set({ a, b, c, noLongitude, none, untrusted, unread });
        // The selection is a set and holds no order. The order of the pins can therefore come only
        // from the assets: selecting c, a, b still gives a, b, c.
        cat.library.selectedIDs.set(QSet<QUuid>(k.selected.cbegin(), k.selected.cend()));
        EXPECT_EQ(names(MapPinSelection::pins(cat.library, std::nullopt, cat.trust, {})), k.pins);
    }
}

TEST(MapPinSelectionTest, ASlideshowsItemAloneIsPinnedWhenItPasses)
{
    Catalog cat;
    const ImageAsset a = picture(QStringLiteral("a.jpg"), at(47.1, 8.1));
    const ImageAsset b = picture(QStringLiteral("b.jpg"), at(47.2, 8.2));
    const ImageAsset bare = picture(QStringLiteral("bare.jpg"));
    cat.library.assets.set({ a, b, bare });
    cat.library.selectedIDs.set({ a.id(), b.id() });
    // Both a and b are selected, yet only the slideshow's item is pinned.
    EXPECT_EQ(names(MapPinSelection::pins(cat.library, b.id(), cat.trust, {})), QStringList { "b.jpg" });
    // An item without a position, or one the library doesn't hold, gives no pins. The selection is
    // not used in its place.
    EXPECT_TRUE(MapPinSelection::pins(cat.library, bare.id(), cat.trust, {}).isEmpty());
    EXPECT_TRUE(MapPinSelection::pins(cat.library, QUuid::createUuid(), cat.trust, {}).isEmpty());
}

TEST(MapPinSelectionTest, PinsCarryTheirFlagTurnsAndCachedPicture)
{
    Catalog cat;
    ImageAsset flagged = picture(QStringLiteral("flag.jpg"), [](ExtendedMetadata& m) {
        at(10, 20)(m);
        m.setGpsFixInvalid(true);
        m.setOrientation(6);
    });
    const ImageAsset plain = picture(QStringLiteral("plain.jpg"), at(11, 21));
    cat.library.assets.set({ flagged, plain });
    cat.library.selectedIDs.set({ flagged.id(), plain.id() });
    // The edited orientation of 3 takes the place of the 6 stored in the metadata, and the pin's
    // turns are the step between the two.
    cat.library.editedOrientations.set({ { flagged.id(), 3 } });
    QImage cached(8, 8, QImage::Format_RGB32);
    const QList<PhotoPin> pins = MapPinSelection::pins(
        cat.library, std::nullopt, cat.trust, [&](const QString& path, double) {
            // Only plain.jpg has a cached picture. The pixels of that image are never set, which
            // does no harm because only its cache key is compared.
            return path.endsWith(QStringLiteral("plain.jpg")) ? std::optional<QImage>(cached) : std::nullopt;
        });
    ASSERT_EQ(pins.size(), 2);
    EXPECT_TRUE(pins[0].gpsFlagged);
    EXPECT_FALSE(pins[1].gpsFlagged);
    // From 6 (a quarter turn) to 3 (a half turn): one more.
    EXPECT_EQ(pins[0].turns, 1);
    EXPECT_EQ(pins[1].turns, 0);
    // A pin without a cached picture still asks for one, so that it can be fetched later.
    EXPECT_TRUE(pins[0].wantsThumbnail);
    EXPECT_FALSE(pins[0].thumbnail);
    ASSERT_TRUE(pins[1].thumbnail);
    EXPECT_EQ(pins[1].thumbnail->cacheKey(), cached.cacheKey());
    EXPECT_DOUBLE_EQ(pins[0].latitude, 10);
    EXPECT_DOUBLE_EQ(pins[0].longitude, 20);
}

TEST(MapPinSelectionTest, APinsKeyChangesWithItsPlaceOnly)
{
    PhotoPin p;
    p.id = QUuid::createUuid();
    p.latitude = 0.1;
    p.longitude = -33.3;
    const QString key = p.key();
    // The coordinates are written in the shortest form that reads back to the same double: 0.1
    // stays 0.1 and does not become a row of seventeen digits.
    EXPECT_TRUE(key.endsWith(QStringLiteral("|0.1|-33.3")));
    PhotoPin renamed = p;
    renamed.name = QStringLiteral("other.jpg");
    renamed.gpsFlagged = true;
    renamed.turns = 2;
    EXPECT_EQ(renamed.key(), key);
    PhotoPin moved = p;
    // This is the double right next to -33.3. A key written with, say, six digits would be -33.3
    // for both and would hide the move.
    moved.longitude = -33.300000000000004;
    EXPECT_NE(moved.key(), key);
}

} // namespace
} // namespace vt
