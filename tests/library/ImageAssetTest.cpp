/*
 * Checks the catalog item: its identity, the stamps that tell when its metadata changed, the
 * sharing of data between copies, and the static helpers that merge video details and GPS marks
 * into a record. Items behave as values, so many tests copy one, change the copy and verify that
 * the source kept its state. The metadata stamp moves with every change to the record, while the
 * facts stamp stays put when only the location zone is set. The type tests also go through
 * process-wide caches, where the order of the steps matters.
 */
#include "library/ImageAsset.h"

#include "filestate/FileFacts.h"
#include "metadata/ContentType.h"

#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vt {
namespace {

// The two IDs differ only in their first digit.
const QUuid firstID = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
const QUuid secondID = QUuid::fromString(QStringLiteral("{7F9619FF-8B86-D011-B42D-00C04FC964FF}"));

ImageAsset item(const QUuid& id, const QString& path)
{
    return ImageAsset(id, path, ImageAsset::extensionOf(path));
}

// Orientation 6 means a quarter turn in EXIF, so a size that followed the orientation would come
// out with width and height swapped. The pixel size test depends on that.
AssetMetadata picture(qint64 width, qint64 height)
{
    AssetMetadata record;
    record.typeDescription = QStringLiteral("JPEG image");
    record.pixelWidth = width;
    record.pixelHeight = height;
    record.extendedMetadata.edit().setOrientation(6);
    return record;
}

TEST(ImageAssetTest, IdentityIsTheIDAlone)
{
    ImageAsset a = item(firstID, QStringLiteral("/photos/a.jpg"));
    ImageAsset b = item(firstID, QStringLiteral("/elsewhere/b.png"));
    // Path, extension, metadata and label all differ now, and only the ID still agrees.
    b.setMetadata(picture(10, 20));
    b.setLabel(LabelColor::red);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<ImageAsset>()(a), std::hash<ImageAsset>()(b));

    const ImageAsset c = item(secondID, QStringLiteral("/photos/a.jpg"));
    EXPECT_NE(a, c);
    // The first two items collapse into one entry because they share an ID. The third has the path
    // of the first but stays separate.
    EXPECT_EQ(QSet<ImageAsset>({ a, b, c }).size(), 2);
}

TEST(ImageAssetTest, EveryMetadataChangeGivesANewStamp)
{
    ImageAsset asset = item(firstID, QStringLiteral("/p/a.jpg"));
    // Even an item without a record has a stamp other than zero.
    EXPECT_NE(asset.metadataStamp(), 0u);
    const AssetMetadata record = picture(4000, 3000);
    asset.setMetadata(record);
    const quint64 first = asset.metadataStamp();
    // Storing an equal record still counts as a change; the setter isn't expected to compare
    // contents.
    asset.setMetadata(record);
    EXPECT_NE(asset.metadataStamp(), first) << "same record, new stamp";
    EXPECT_NE(asset.metadataStamp(), 0u);

    const quint64 second = asset.metadataStamp();
    // Changing the record in place must renew the stamp just as replacing it does. The callback
    // dereferences the optional unchecked, which holds here because a record was set above.
    asset.updateMetadata(
        [](std::optional<AssetMetadata>& metadata) { metadata->extendedMetadata.edit().setRating(4); });
    EXPECT_NE(asset.metadataStamp(), second);
    EXPECT_EQ(asset.metadata()->extendedMetadata->rating(), 4);

    const quint64 third = asset.metadataStamp();
    asset.setLabel(LabelColor::blue);
    asset.setFileStamp(FileStamp { 1.5, 10 });
    EXPECT_EQ(asset.metadataStamp(), third) << "other fields leave the stamp";
}

TEST(ImageAssetTest, AZoneAloneLeavesTheFactsStamp)
{
    ImageAsset asset = item(firstID, QStringLiteral("/p/a.jpg"));
    // Both stamps start out equal and part only when a zone is stored.
    EXPECT_EQ(asset.factsStamp(), asset.metadataStamp());
    // With no record to hold it, the zone is dropped and no empty record is created for it.
    asset.setLocationZone(QStringLiteral("Europe/Paris"), QStringLiteral("map-1"));
    EXPECT_FALSE(asset.metadata()) << "no record, nothing stored";

    asset.setMetadata(picture(4000, 3000));
    const quint64 facts = asset.factsStamp();
    EXPECT_EQ(facts, asset.metadataStamp());
    // This copy shares the record, so it also shows that setting the zone detaches the data before
    // writing.
    const ImageAsset before = asset;
    asset.setLocationZone(QStringLiteral("Europe/Paris"), QStringLiteral("map-1"));
    EXPECT_EQ(asset.extendedMetadata()->locationZone(), QStringLiteral("Europe/Paris"));
    EXPECT_EQ(asset.extendedMetadata()->locationZoneMap(), QStringLiteral("map-1"));
    EXPECT_NE(asset.metadataStamp(), before.metadataStamp());
    // The zone moved the metadata stamp alone. Code that compares the facts stamp therefore sees
    // no change.
    EXPECT_EQ(asset.factsStamp(), facts);
    EXPECT_FALSE(before.extendedMetadata()->locationZone()) << "the copy keeps its record";

    // Every other change moves both.
    asset.updateMetadata(
        [](std::optional<AssetMetadata>& metadata) { metadata->extendedMetadata.edit().setRating(4); });
    // After an ordinary change the two stamps agree again, so the gap left by the zone doesn't
    // last.
    EXPECT_NE(asset.factsStamp(), facts);
    EXPECT_EQ(asset.factsStamp(), asset.metadataStamp());
}

TEST(ImageAssetTest, CopiesShareUntilChanged)
{
    ImageAsset original = item(firstID, QStringLiteral("/p/a.jpg"));
    original.setMetadata(picture(4000, 3000));
    ImageAsset copy = original;
    // Compares addresses, not contents: until one of them changes, both copies must return the
    // very same record object.
    EXPECT_EQ(&*copy.metadata(), &*original.metadata()) << "one body";

    copy.setLabel(LabelColor::grey);
    copy.raiseContentVersion();
    EXPECT_FALSE(original.label());
    EXPECT_EQ(original.contentVersion(), 0);
    EXPECT_EQ(copy.contentVersion(), 1);
    // The label change separated the two items, but the extended record is a further shared layer
    // inside them and must not be copied along.
    EXPECT_EQ(copy.metadata()->extendedMetadata.get(), original.metadata()->extendedMetadata.get())
        << "the extended record stays shared";
    EXPECT_EQ(copy.metadataStamp(), original.metadataStamp());

    // What few items have is shared between copies as well, and changed apart.
    ImageAsset declined = copy;
    // Starts from a copy whose content version is already 1, so raising it gives 2 here and must
    // leave 1 behind.
    declined.setRelocationDeclined(true);
    declined.setNoPicture(FileStamp { 1.5, 10 });
    declined.raiseContentVersion();
    EXPECT_FALSE(copy.relocationDeclined());
    EXPECT_FALSE(copy.noPicture());
    EXPECT_EQ(copy.contentVersion(), 1);
    EXPECT_TRUE(declined.relocationDeclined());
    EXPECT_EQ(declined.noPicture(), (FileStamp { 1.5, 10 }));
    EXPECT_EQ(declined.contentVersion(), 2);
    // Clearing both rare values on another copy must not reset the content version, nor reach back
    // into the item it was copied from.
    ImageAsset again = declined;
    again.setNoPicture(std::nullopt);
    again.setRelocationDeclined(false);
    EXPECT_FALSE(again.noPicture());
    EXPECT_FALSE(again.relocationDeclined());
    EXPECT_EQ(again.contentVersion(), 2);
    EXPECT_EQ(declined.noPicture(), (FileStamp { 1.5, 10 }));
    EXPECT_TRUE(declined.relocationDeclined());
}

TEST(ImageAssetTest, FreshValues)
{
    // The path has no extension and the kind is video although the type is heic. Each value must
    // come back as it was passed, with none worked out from another.
    const ImageAsset asset = ImageAsset(firstID, QStringLiteral("/p/IMG_1"), QStringLiteral("heic"),
        QStringLiteral("heic"), QStringLiteral("/media/card"), MediaKind::video);
    EXPECT_EQ(asset.id(), firstID);
    EXPECT_EQ(asset.path(), QStringLiteral("/p/IMG_1"));
    EXPECT_EQ(asset.fileExtension(), QStringLiteral("heic"));
    EXPECT_EQ(asset.contentType(), QStringLiteral("heic"));
    EXPECT_EQ(asset.volumeRoot(), QStringLiteral("/media/card"));
    EXPECT_EQ(asset.mediaKind(), MediaKind::video);
    EXPECT_FALSE(asset.metadata());
    EXPECT_FALSE(asset.identity());
    EXPECT_FALSE(asset.relocationDeclined());
    EXPECT_FALSE(asset.label());
    EXPECT_EQ(asset.contentVersion(), 0);
    EXPECT_FALSE(asset.fileStamp());
    EXPECT_FALSE(asset.noPicture());
}

TEST(ImageAssetTest, EffectivePixelSizeIgnoresOrientation)
{
    ImageAsset asset = item(firstID, QStringLiteral("/p/a.jpg"));
    // Without a record the size is 0, not an error.
    EXPECT_EQ(asset.effectivePixelWidth(), 0);
    EXPECT_EQ(asset.effectivePixelHeight(), 0);
    asset.setMetadata(picture(4000, 3000));
    // The record's own numbers come back, 4000 by 3000, despite the quarter turn set by the
    // helper.
    EXPECT_EQ(asset.effectivePixelWidth(), 4000);
    EXPECT_EQ(asset.effectivePixelHeight(), 3000);
}

TEST(ImageAssetTest, EffectiveType)
{
    const QString jpg = QStringLiteral("/nowhere/effective-type/a.jpg");
    // With neither a record nor remembered facts, the type falls back to the extension in
    // capitals.
    EXPECT_EQ(item(firstID, jpg).effectiveType(), QStringLiteral("JPG"));

    const QString bare = QStringLiteral("/nowhere/effective-type/IMG_0001");
    // This has to be checked before the next line, since a remembered type is found by path and
    // changes the answer for items made later.
    EXPECT_EQ(item(firstID, bare).effectiveType(), QString());
    ContentType::remember(bare, QStringLiteral("heic"));
    EXPECT_EQ(item(firstID, bare).effectiveType(), QStringLiteral("HEIC"));

    const QString cached = QStringLiteral("/nowhere/effective-type/b.jpg");
    FileFacts::Facts facts;
    facts.type = QStringLiteral("JPEG image");
    // Remembered facts win over the extension, so the text is the description and not JPG.
    FileFacts::shared().remember(cached, facts);
    EXPECT_EQ(item(firstID, cached).effectiveType(), QStringLiteral("JPEG image"));
    // The cache is shared by the whole process, so the entry is taken out again to keep it from
    // later tests.
    FileFacts::shared().forget(cached);

    ImageAsset withRecord = item(firstID, jpg);
    // A record with no description still decides the answer: the same path gave JPG above and
    // gives an empty text here.
    AssetMetadata record;
    withRecord.setMetadata(record);
    EXPECT_EQ(withRecord.effectiveType(), QString()) << "the record's description, even empty";
}

TEST(ImageAssetTest, ExtensionOf)
{
    // Only the last dot of the file name counts, and the result is in lower case. A leading dot, a
    // trailing dot and a dot in a folder name give no extension.
    const std::pair<const char*, const char*> cases[] = {
        { "/p/a.JPG", "jpg" },
        { "/p/archive.tar.GZ", "gz" },
        { "/p/.profile", "" },
        { "/p/name.", "" },
        { "/p/IMG_0001", "" },
        { "/p.d/IMG_0001", "" },
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(ImageAsset::extensionOf(QString::fromUtf8(path)), QString::fromUtf8(extension)) << path;
}

TEST(ImageAssetTest, ItemsShareTheTextOfAUsualExtension)
{
    // Hides the helper of the same name and gives every item a new ID, so the sharing checked
    // below can't come from equal items.
    const auto item = [](const QString& path) {
        return ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path));
    };
    const ImageAsset a = item(QStringLiteral("/p/a.JPG"));
    const ImageAsset b = item(QStringLiteral("/q/b.jpg"));
    const ImageAsset movie = item(QStringLiteral("/q/c.mov"));
    EXPECT_EQ(a.fileExtension(), QStringLiteral("jpg"));
    // Tests for one common string buffer, not just equal text. The two extensions were cut from
    // different paths, so they share one only if the item swaps its argument for a common text.
    EXPECT_TRUE(a.fileExtension().isSharedWith(b.fileExtension()));
    EXPECT_EQ(movie.fileExtension(), QStringLiteral("mov"));
    EXPECT_TRUE(movie.fileExtension().isSharedWith(item(QStringLiteral("/r/d.MOV")).fileExtension()));
    // A text of no known type is kept as it was given.
    EXPECT_EQ(item(QStringLiteral("/p/notes.zzq")).fileExtension(), QStringLiteral("zzq"));
}

TEST(ImageAssetTest, ApplyVideoDetails)
{
    ExtendedMetadata before;
    before.setMake(QStringLiteral("Old make"));
    before.setAltitude(5.0);

    // A latitude without a longitude is no position, and the altitude is dropped with it: the old
    // 5.0 stays instead of 300.0. The model doesn't depend on the position and is still taken.
    VideoDetails::Found latitudeOnly;
    latitudeOnly.latitude = 48.1;
    latitudeOnly.altitude = 300.0;
    latitudeOnly.model = QStringLiteral("Model X");
    ExtendedMetadata record = before;
    ImageAsset::applyVideoDetails(latitudeOnly, record);
    EXPECT_FALSE(record.latitude());
    EXPECT_EQ(record.altitude(), 5.0);
    EXPECT_FALSE(record.gpsAltitudeRefPresent());
    EXPECT_EQ(record.make(), QStringLiteral("Old make")) << "absent texts leave fields";
    EXPECT_EQ(record.model(), QStringLiteral("Model X"));

    VideoDetails::Found position;
    position.latitude = 48.1;
    position.longitude = 11.5;
    // Every case starts again from the same earlier record, so nothing carries over from the case
    // before.
    record = before;
    ImageAsset::applyVideoDetails(position, record);
    EXPECT_EQ(record.latitude(), 48.1);
    EXPECT_EQ(record.longitude(), 11.5);
    // A position found without an altitude leaves the old altitude in place.
    EXPECT_EQ(record.altitude(), 5.0);
    EXPECT_FALSE(record.gpsAltitudeRefPresent());

    VideoDetails::Found full = position;
    full.altitude = -12.5;
    full.make = QStringLiteral("Maker");
    full.software = QStringLiteral("1.0");
    full.lens = QStringLiteral("Wide");
    full.firmware = QStringLiteral("fw 2");
    record = before;
    ImageAsset::applyVideoDetails(full, record);
    // A negative altitude is kept with its sign, and the presence of the altitude reference is set
    // along with it.
    EXPECT_EQ(record.altitude(), -12.5);
    EXPECT_EQ(record.gpsAltitudeRefPresent(), true);
    EXPECT_EQ(record.make(), QStringLiteral("Maker"));
    EXPECT_EQ(record.software(), QStringLiteral("1.0"));
    EXPECT_EQ(record.lens(), QStringLiteral("Wide"));
    EXPECT_EQ(record.videoFirmware(), QStringLiteral("fw 2"));
}

TEST(ImageAssetTest, StampsFromSeveralThreadsAreNeverZero)
{
    // The outer list gets its full size before any thread starts, so the references the threads
    // hold stay valid. Each thread fills only its own list and needs no lock.
    std::vector<std::vector<quint64>> stamps(4);
    std::vector<std::thread> threads;
    for (auto& list : stamps)
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i)
                list.push_back(ImageAsset::newMetadataStamp());
        });
    // All threads must be finished before their lists are read.
    for (auto& thread : threads)
        thread.join();
    QSet<quint64> distinct;
    for (const auto& list : stamps) {
        for (quint64 stamp : list) {
            EXPECT_NE(stamp, 0u);
            distinct.insert(stamp);
        }
    }
    // Four threads with 2000 stamps each make 8000, so one stamp handed out twice would lower the
    // count.
    EXPECT_EQ(distinct.size(), 8000);
}

// The old record's GPS facts, as a record with a position near Paris.
std::optional<AssetMetadata> placed(std::optional<double> latitude, std::optional<double> longitude,
    std::optional<bool> changedLater = std::nullopt, std::optional<QString> choice = std::nullopt)
{
    // An absent value is passed on as absent, which lets one helper build records with no
    // position, half a position, or just a choice.
    ExtendedMetadata ext;
    ext.setLatitude(latitude);
    ext.setLongitude(longitude);
    ext.setGpsChangedLater(changedLater);
    ext.setGpsTrustChoice(choice);
    AssetMetadata record;
    record.extendedMetadata = ext;
    return record;
}

TEST(ImageAssetTest, CarryGPSKeepsTheMarkOnlyForTheSamePosition)
{
    struct Case {
        const char* name;
        std::optional<AssetMetadata> from;
        std::optional<AssetMetadata> into;
        std::optional<bool> changedLater;
    };
    // This record never gets extended metadata, unlike the ones made by the helper, which have it
    // even when all values are absent.
    AssetMetadata bare;
    // Latitudes 48.8566 and 48.85660005 differ by 0.00000005 degrees, which is under the limit, so
    // the old mark is carried, even when it is absent. 48.8567 is 0.0001 away and counts as moved,
    // which sets the mark to true. An old record with extended metadata but no position also
    // counts as moved, whereas without extended metadata there is nothing to compare and the mark
    // stays absent.
    const QList<Case> cases {
        { "within 1e-7 degrees: the old mark, false", placed(48.8566, 2.3522, false),
            placed(48.85660005, 2.3522), false },
        { "within 1e-7 degrees: the old mark, absent", placed(48.8566, 2.3522), placed(48.85660005, 2.3522),
            std::nullopt },
        { "moved", placed(48.8566, 2.3522, false), placed(48.8567, 2.3522), true },
        { "old record without extended metadata", bare, placed(48.8567, 2.3522), std::nullopt },
        { "no old record", std::nullopt, placed(48.8567, 2.3522), std::nullopt },
        { "old record without a position", placed(std::nullopt, std::nullopt, false), placed(48.8567, 2.3522),
            true },
        { "new record without longitude", placed(48.8566, 2.3522, true), placed(48.8566, std::nullopt),
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The merge writes into its argument, so each row works on a copy and keeps its own record
        // for the comparison below.
        std::optional<AssetMetadata> into = c.into;
        ImageAsset::carryGPS(c.from, into, true);
        ASSERT_TRUE(into && into->extendedMetadata);
        EXPECT_EQ(into->extendedMetadata->gpsChangedLater(), c.changedLater);
        // Only the mark may change; the newly read latitude has to stay as it was, even when it
        // lies within the limit.
        EXPECT_EQ(into->extendedMetadata->latitude(), c.into->extendedMetadata->latitude());
    }
}

TEST(ImageAssetTest, CarryGPSTakesTheOldChoiceOnlyWhenAskedAndNoneIsRead)
{
    struct Case {
        const char* name;
        std::optional<QString> newChoice;
        bool keepChoice;
        std::optional<QString> expected;
    };
    const QList<Case> cases {
        { "kept when none is read", std::nullopt, true, QStringLiteral("trust") },
        { "never copied without keepChoice", std::nullopt, false, std::nullopt },
        { "a choice read is not overwritten", QStringLiteral("dontTrust"), true,
            QStringLiteral("dontTrust") },
        { "nor without keepChoice", QStringLiteral("dontTrust"), false, QStringLiteral("dontTrust") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new record has no position at all, so the choice is shown to be carried without
        // regard to where the picture was taken.
        std::optional<AssetMetadata> into = placed(std::nullopt, std::nullopt, std::nullopt, c.newChoice);
        ImageAsset::carryGPS(placed(1, 2, std::nullopt, QStringLiteral("trust")), into, c.keepChoice);
        EXPECT_EQ(into->extendedMetadata->gpsTrustChoice(), c.expected);
    }
    // A record read without extended metadata gets one to hold the choice.
    std::optional<AssetMetadata> plain = AssetMetadata {};
    ImageAsset::carryGPS(placed(1, 2, std::nullopt, QStringLiteral("trust")), plain, true);
    ASSERT_TRUE(plain->extendedMetadata);
    EXPECT_EQ(plain->extendedMetadata->gpsTrustChoice(), QStringLiteral("trust"));
    // Nothing read: nothing is made up.
    std::optional<AssetMetadata> none;
    // The old record has both a mark and a choice here, and still no record may be created to hold
    // them.
    ImageAsset::carryGPS(placed(1, 2, true, QStringLiteral("trust")), none, true);
    EXPECT_FALSE(none.has_value());
}

} // namespace
} // namespace vt
