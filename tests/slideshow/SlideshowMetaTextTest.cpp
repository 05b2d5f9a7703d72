#include "slideshow/SlideshowMetaText.h"

#include "capture/CaptureMoment.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "slideshow/SlideshowOverlayField.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Field = SlideshowOverlayField;
using Fill = std::function<void(ExtendedMetadata&)>;

struct EnglishLocale {
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(QLocale::system()); }
};

QString lineOf(int field, const ImageAsset& item, const ImageLibrary* library = nullptr)
{
    return SlideshowMetaText::line(field, &item, item.extendedMetadata(), library);
}

TEST(SlideshowMetaText, PhotoInfoGoldenLines)
{
    struct Case {
        const char* name;
        Fill fill;
        QString expected;
    };
    const QList<Case> cases {
        { "all parts",
            [](ExtendedMetadata& e) {
                e.setShutter(1.0 / 250);
                e.setAperture(2.8);
                e.setIso(400);
                e.setFocalLength(35.4);
            },
            QStringLiteral("1/250s \u00B7 f/2.8 \u00B7 ISO 400 \u00B7 35mm") },
        { "no exposure time",
            [](ExtendedMetadata& e) {
                e.setShutter(0.0);
                e.setAperture(11.0);
                e.setFocalLength(24.5);
            },
            QStringLiteral("f/11.0 \u00B7 25mm") },
        { "zeros stay", [](ExtendedMetadata& e) { e.setAperture(0.0), e.setIso(0); },
            QStringLiteral("f/0.0 \u00B7 ISO 0") },
        { "nothing", [](ExtendedMetadata&) {}, QString() },
    };
    for (const Case& c : cases) {
        const ImageAsset item = test::picture(QStringLiteral("a.jpg"), c.fill);
        EXPECT_EQ(lineOf(Field::photoInfo, item), c.expected) << c.name;
    }
}

TEST(SlideshowMetaText, ShutterTexts)
{
    const QList<QPair<double, QString>> cases { { 1.0 / 250, QStringLiteral("1/250s") },
        { 0.0004, QStringLiteral("1/2500s") }, { 0.3, QStringLiteral("1/3s") }, { 1, QStringLiteral("1.0s") },
        { 2.5, QStringLiteral("2.5s") }, { 30, QStringLiteral("30.0s") } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SlideshowMetaText::shutterString(seconds), text) << seconds;
}

TEST(SlideshowMetaText, MediaInfoGoldenLines)
{
    const EnglishLocale english;
    ImageAsset still = test::picture(QStringLiteral("still.jpg"));
    still.updateMetadata([](std::optional<AssetMetadata>& m) {
        m->pixelWidth = 6000;
        m->pixelHeight = 4000;
        m->sizeBytes = 12'345'678;
    });
    EXPECT_EQ(lineOf(Field::mediaInfo, still),
        QStringLiteral("JPEG image \u00B7 6000\u00D74000 \u00B7 ") + SlideshowMetaText::byteText(12'345'678));
    EXPECT_EQ(SlideshowMetaText::byteText(12'345'678), QStringLiteral("12.3 MB"));

    ImageAsset movie = test::picture(
        QStringLiteral("long.mov"), [](ExtendedMetadata& e) { e.setDuration(95 * 60 + 0.4); }, std::nullopt,
        MediaKind::video);
    movie.updateMetadata([](std::optional<AssetMetadata>& m) {
        m->typeDescription = QStringLiteral("QuickTime movie");
        m->sizeBytes = 5000;
    });
    EXPECT_EQ(lineOf(Field::mediaInfo, movie),
        QStringLiteral("QuickTime movie \u00B7 4000\u00D73000 \u00B7 95:00"));

    ImageAsset noLength = test::picture(QStringLiteral("short.mov"), {}, std::nullopt, MediaKind::video);
    noLength.updateMetadata([](std::optional<AssetMetadata>& m) {
        m->typeDescription.clear();
        m->pixelWidth = 0;
        m->sizeBytes = 2048;
    });
    EXPECT_EQ(lineOf(Field::mediaInfo, noLength), SlideshowMetaText::byteText(2048));

    ImageAsset unread(QUuid::createUuid(), QStringLiteral("/p/x.jpg"), QStringLiteral("jpg"));
    EXPECT_EQ(lineOf(Field::mediaInfo, unread), QString());
}

TEST(SlideshowMetaText, LocationGpsAndSimpleFields)
{
    const ImageAsset item = test::picture(QStringLiteral("IMG_1.jpg"), [](ExtendedMetadata& e) {
        e.setSubLocation(QStringLiteral("  Montmartre "));
        e.setCity(QString());
        e.setStateProvince(QStringLiteral("\u00CEle-de-France"));
        e.setLatitude(0.0);
        e.setLongitude(0.0);
        e.setGpsTrustChoice(QStringLiteral("trust"));
        e.setTitle(QStringLiteral("Evening"));
        e.setPeople(QStringList { QStringLiteral("Ann"), QStringLiteral("Bo") });
    });
    EXPECT_EQ(lineOf(Field::location, item), QStringLiteral("Montmartre, \u00CEle-de-France"));
    EXPECT_EQ(lineOf(Field::gpsInfo, item), QStringLiteral("0.00000, 0.00000"));
    EXPECT_EQ(lineOf(Field::filename, item), QStringLiteral("IMG_1.jpg"));
    EXPECT_EQ(lineOf(Field::title, item), QStringLiteral("Evening"));
    EXPECT_EQ(lineOf(Field::people, item), QStringLiteral("Ann, Bo"));
    EXPECT_EQ(lineOf(Field::rating, item), QString());
    EXPECT_EQ(lineOf(4096, item), QString());

    const ImageAsset untrusted = test::picture(QStringLiteral("b.jpg"), [](ExtendedMetadata& e) {
        e.setLatitude(48.858370);
        e.setLongitude(-2.294481);
        e.setGpsTrustChoice(QStringLiteral("dontTrust"));
    });
    EXPECT_EQ(lineOf(Field::gpsInfo, untrusted), QStringLiteral("48.85837, -2.29448 (not trusted)"));
    const ImageAsset halfPosition
        = test::picture(QStringLiteral("c.jpg"), [](ExtendedMetadata& e) { e.setLatitude(1.0); });
    EXPECT_EQ(lineOf(Field::gpsInfo, halfPosition), QString());
}

TEST(SlideshowMetaText, EditsComeThroughTheLibraryAndFileValuesWithoutIt)
{
    ImageLibrary library;
    const ImageAsset item = test::picture(QStringLiteral("a.jpg"), [](ExtendedMetadata& e) {
        e.setCaption(QStringLiteral("default"));
        e.setMake(QStringLiteral("DJI"));
        e.setTitle(QStringLiteral("From the file"));
    });
    library.assets.set({ item });
    library.editedCaptions.set({ { item.id(), QStringLiteral("Typed caption") } });
    library.editedTextFields.set({ { MetaField::title, { { item.id(), QString() } } } });

    EXPECT_EQ(lineOf(Field::description, item, &library), QStringLiteral("Typed caption"));
    // A cleared edit shows nothing rather than the file's value.
    EXPECT_EQ(lineOf(Field::title, item, &library), QString());
    // Without the library the file's values show, the drone's placeholder left out.
    EXPECT_EQ(lineOf(Field::description, item), QString());
    EXPECT_EQ(lineOf(Field::title, item), QStringLiteral("From the file"));
}

TEST(SlideshowMetaText, CaptureDateLocalElseUTC)
{
    struct Case {
        const char* name;
        Fill fill;
        QString expected;
    };
    const auto clock = [](ExtendedMetadata& e) {
        e.setCaptureClock(QStringLiteral("2023:07:14 18:05:09"));
        e.setCaptureSource(CaptureMoment::kExifOriginal);
    };
    const QList<Case> cases {
        { "local clock with subseconds",
            [&](ExtendedMetadata& e) {
                clock(e);
                e.setCaptureOffset(QStringLiteral("+02:00"));
                e.setCaptureSubseconds(QStringLiteral("25"));
            },
            QStringLiteral("2023:07:14 18:05:09.25") },
        { "three digits at most, others dropped",
            [&](ExtendedMetadata& e) {
                clock(e);
                e.setCaptureOffset(QStringLiteral("+02:00"));
                e.setCaptureSubseconds(QStringLiteral("1a23456"));
            },
            QStringLiteral("2023:07:14 18:05:09.123") },
        { "no subsecond digits",
            [&](ExtendedMetadata& e) {
                clock(e);
                e.setCaptureSubseconds(QStringLiteral(" "));
            },
            QStringLiteral("2023:07:14 18:05:09") },
        { "only the UTC time known",
            [](ExtendedMetadata& e) {
                e.setCaptureClock(QStringLiteral("2023:07:14 16:05:09"));
                e.setCaptureClockIsUTC(true);
            },
            QStringLiteral("2023:07:14 16:05:09 UTC") },
        { "no capture date", [](ExtendedMetadata&) {}, QString() },
    };
    for (const Case& c : cases) {
        const ImageAsset item = test::picture(QStringLiteral("a.jpg"), c.fill);
        EXPECT_EQ(lineOf(Field::captureDate, item), c.expected) << c.name;
    }
}

TEST(SlideshowMetaText, JoinTrimsSpacesAndTabsOnly)
{
    EXPECT_EQ(SlideshowMetaText::join(
                  { QStringLiteral(" a\t"), std::nullopt, QStringLiteral(""), QStringLiteral("b\nc ") },
                  QStringLiteral(", ")),
        QStringLiteral("a, b\nc"));
    EXPECT_EQ(
        SlideshowMetaText::join({ std::nullopt, QStringLiteral("  ") }, QStringLiteral(", ")), QString());
}

} // namespace
} // namespace vt
