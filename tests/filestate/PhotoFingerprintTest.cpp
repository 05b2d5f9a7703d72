/*
 * Pins down how the fingerprints of two pictures are compared and how one is read from a file or a
 * property map. samePhoto and otherPicture are not opposites: the first needs enough agreement,
 * the second needs a contradiction, so a pair with facts missing can be neither. The file test
 * runs the command line tools convert and exiftool, so both must be installed.
 */
#include "filestate/PhotoFingerprint.h"

#include "support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

// The model is the same in every fingerprint built here, so no table row depends on it. An
// argument of {} is an absent value, just like std::nullopt, and not an empty text.
PhotoFingerprint print(std::optional<QString> clock, std::optional<QString> sub, std::optional<QString> make,
    qint64 width = 6000, qint64 height = 4000)
{
    return { std::move(clock), std::move(sub), std::move(make), QStringLiteral("EOS R5"), width, height };
}

TEST(PhotoFingerprintTest, SamePhotoTable)
{
    const QString clock = QStringLiteral("2024:05:01 10:00:00");
    const PhotoFingerprint stored = print(clock, QStringLiteral("12"), QStringLiteral("Canon"));
    struct Case {
        const char* name;
        PhotoFingerprint stored;
        PhotoFingerprint now;
        bool same;
    };
    // The capture clock must be present and equal, so two pictures without one are not the same
    // even if all else agrees. Subseconds may be missing on one side, but 12 against 34 fails. The
    // make is compared without regard to capitals or outer spaces, yet a trailing line break still
    // counts as a difference. Width and height may be swapped, as 6000 x 4000 and 4000 x 6000,
    // while a size of 0 x 0 stands for none recorded and does not match even itself.
    const Case cases[] = {
        { "identical", stored, stored, true },
        { "no clocks at all", print(std::nullopt, {}, QStringLiteral("Canon")),
            print(std::nullopt, {}, QStringLiteral("Canon")), false },
        { "another clock", stored,
            print(QStringLiteral("2024:05:01 10:00:01"), QStringLiteral("12"), QStringLiteral("Canon")),
            false },
        { "subseconds dropped", stored, print(clock, std::nullopt, QStringLiteral("Canon")), true },
        { "other subseconds", stored, print(clock, QStringLiteral("34"), QStringLiteral("Canon")), false },
        { "make in capitals and spaces", stored,
            print(clock, QStringLiteral("12"), QStringLiteral(" CANON ")), true },
        { "make with a line break", stored, print(clock, QStringLiteral("12"), QStringLiteral("Canon\n")),
            false },
        { "make recorded absent", print(clock, {}, std::nullopt), print(clock, {}, QStringLiteral("Canon")),
            false },
        { "turned a quarter", stored, print(clock, QStringLiteral("12"), QStringLiteral("Canon"), 4000, 6000),
            true },
        { "smaller", stored, print(clock, QStringLiteral("12"), QStringLiteral("Canon"), 3000, 2000), false },
        { "no recorded size", print(clock, {}, QStringLiteral("Canon"), 0, 0),
            print(clock, {}, QStringLiteral("Canon"), 0, 0), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoFingerprint::samePhoto(c.stored, c.now), c.same) << c.name;
}

// A file written over in place is another picture only when a fact both
// record differs; what one of them lacks proves nothing.
TEST(PhotoFingerprintTest, OtherPictureTable)
{
    const QString clock = QStringLiteral("2024:05:01 10:00:00");
    const PhotoFingerprint stored = print(clock, QStringLiteral("12"), QStringLiteral("Canon"));
    struct Case {
        const char* name;
        PhotoFingerprint stored;
        PhotoFingerprint now;
        bool other;
    };
    // One contradiction is enough: another clock, another make or another size, each with the rest
    // compatible. Differing subseconds are not, although samePhoto refuses that same pair, so it
    // is neither the same photo nor another picture. A clock, make or size that one side lacks
    // leaves the answer at false.
    const Case cases[] = {
        { "identical", stored, stored, false },
        { "another clock", stored, print(QStringLiteral("2025:08:09 16:30:00"), {}, QStringLiteral("Canon")),
            true },
        { "clock gone", stored, print(std::nullopt, {}, QStringLiteral("Canon")), false },
        { "no clock recorded", print(std::nullopt, {}, QStringLiteral("Canon")), stored, false },
        { "other subseconds only", stored, print(clock, QStringLiteral("34"), QStringLiteral("Canon")),
            false },
        { "another camera", stored, print(clock, QStringLiteral("12"), QStringLiteral("Nikon")), true },
        { "make in capitals", stored, print(clock, QStringLiteral("12"), QStringLiteral("CANON")), false },
        { "make gone", stored, print(clock, QStringLiteral("12"), std::nullopt), false },
        { "turned a quarter", stored, print(clock, QStringLiteral("12"), QStringLiteral("Canon"), 4000, 6000),
            false },
        { "another size", stored, print(clock, QStringLiteral("12"), QStringLiteral("Canon"), 3000, 2000),
            true },
        { "no recorded size", print(clock, {}, QStringLiteral("Canon"), 0, 0), stored, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoFingerprint::otherPicture(c.stored, c.now), c.other) << c.name;
}

TEST(PhotoFingerprintTest, ReadFromAPictureFile)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("a.jpg"));
    // execute returns a negative number when the tool cannot be started, so a machine without it
    // fails here and not in the checks below.
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                  { QStringLiteral("-size"), QStringLiteral("6x4"), QStringLiteral("xc:red"), path }),
        0);
    const std::optional<PhotoFingerprint> bare = PhotoFingerprint::read(path);
    ASSERT_TRUE(bare);
    // Without metadata the four texts are absent rather than empty, and the size still comes from
    // the picture itself.
    EXPECT_EQ(*bare, (PhotoFingerprint { std::nullopt, std::nullopt, std::nullopt, std::nullopt, 6, 4 }));

    // The tags go into the same file, so the second read must pick up the change. The option
    // -overwrite_original keeps exiftool from leaving a backup copy in the folder. The make is
    // passed with spaces around it and is expected back without them.
    ASSERT_EQ(QProcess::execute(QStringLiteral("exiftool"),
                  { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                      QStringLiteral("-DateTimeOriginal=2024:05:01 10:00:00"),
                      QStringLiteral("-SubSecTimeOriginal=12"), QStringLiteral("-Make=  Canon  "),
                      QStringLiteral("-Model=EOS R5"), path }),
        0);
    const std::optional<PhotoFingerprint> tagged = PhotoFingerprint::read(path);
    ASSERT_TRUE(tagged);
    EXPECT_EQ(tagged->captureClock, "2024:05:01 10:00:00");
    EXPECT_EQ(tagged->subseconds, "12");
    EXPECT_EQ(tagged->make, "Canon");
    EXPECT_EQ(tagged->model, "EOS R5");

    ASSERT_TRUE(folder.write(QStringLiteral("not.jpg"), "not a picture"));
    // The file exists and can be opened, so it is the content that makes read return nothing
    // instead of a fingerprint with empty fields.
    EXPECT_FALSE(PhotoFingerprint::read(folder.file(QStringLiteral("not.jpg"))));
}

TEST(PhotoFingerprintTest, ValuesOfTheWrongKindAreAbsent)
{
    // Three values are unusable in different ways: a number where the clock should be text, a make
    // of spaces only, and a width given as text.
    const QVariantMap properties {
        { QStringLiteral("{Exif}"), QVariantMap { { QStringLiteral("DateTimeOriginal"), 20240501 } } },
        { QStringLiteral("{TIFF}"), QVariantMap { { QStringLiteral("Make"), QStringLiteral("   ") } } },
        { QStringLiteral("PixelWidth"), QStringLiteral("6000") },
        { QStringLiteral("PixelHeight"), 4000 },
    };
    const PhotoFingerprint read = PhotoFingerprint::fromProperties(properties);
    EXPECT_EQ(read.captureClock, std::nullopt);
    EXPECT_EQ(read.make, std::nullopt);
    // QVariant could turn the text "6000" into a number, but a width of the wrong type is taken as
    // absent, which is 0 here.
    EXPECT_EQ(read.width, 0);
    // Each value is judged by itself, so the bad width does not take the good height with it.
    EXPECT_EQ(read.height, 4000);
}

} // namespace
} // namespace vt
