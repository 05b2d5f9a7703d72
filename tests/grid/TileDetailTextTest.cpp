#include "grid/TileDetailText.h"

#include "library/FieldTexts.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vt;

namespace {

TileDetailValues named(const QString& name)
{
    TileDetailValues v;
    v.fileName = name;
    return v;
}

} // namespace

TEST(TileDetailTextTest, RatingStarsAndFallback)
{
    struct Case {
        std::optional<qint64> rating;
        QString shown;
        QString spoken;
    };
    const QList<Case> cases {
        { 7, QStringLiteral("★★★★★"), QStringLiteral("a.jpg, 5 stars") },
        { 3, QStringLiteral("★★★☆☆"), QStringLiteral("a.jpg, 3 stars") },
        { 1, QStringLiteral("★☆☆☆☆"), QStringLiteral("a.jpg, 1 star") },
        { -1, QStringLiteral("Rejected"), QStringLiteral("a.jpg, Rejected") },
        { 0, QStringLiteral("☆☆☆☆☆"), QStringLiteral("a.jpg, unrated") },
        { std::nullopt, QStringLiteral("☆☆☆☆☆"), QStringLiteral("a.jpg, unrated") },
    };
    for (const Case& c : cases) {
        TileDetailValues v = named(QStringLiteral("a.jpg"));
        v.rating = c.rating;
        const TileDetails details = TileDetails::fileName | TileDetails::rating;
        EXPECT_EQ(TileDetailText::lines(v, details), (QStringList { QStringLiteral("a.jpg"), c.shown }));
        EXPECT_EQ(TileDetailText::spoken(v, details, std::nullopt, std::nullopt), c.spoken);
    }
}

TEST(TileDetailTextTest, Durations)
{
    struct Case {
        std::optional<double> seconds;
        QString text;
    };
    const QList<Case> cases {
        { 0.05, QStringLiteral("0:00.1") },
        { 0.04, QStringLiteral("0:00") },
        { 3.46, QStringLiteral("0:03.5") },
        { 3.0, QStringLiteral("0:03") },
        { 9.95, QStringLiteral("0:10") },
        { 9.96, QStringLiteral("0:10") },
        { 59.5, QStringLiteral("1:00") },
        { 75, QStringLiteral("1:15") },
        { 3599.5, QStringLiteral("1:00:00") },
        { 3725, QStringLiteral("1:02:05") },
        { 0, QString() },
        { -3, QString() },
        { std::nan(""), QString() },
        { std::numeric_limits<double>::infinity(), QString() },
        { std::nullopt, QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldTexts::durationText(c.seconds, FieldTexts::DurationStyle::tile), c.text)
            << (c.seconds ? *c.seconds : -99);
    // Too large for whole seconds in 64 bits: some text, no failure.
    EXPECT_FALSE(FieldTexts::durationText(1e30, FieldTexts::DurationStyle::tile).isEmpty());
    TileDetailValues v = named(QStringLiteral("m.mov"));
    v.duration = 0;
    EXPECT_EQ(TileDetailText::lines(v, TileDetails::duration), QStringList { QStringLiteral("No duration") });
}

TEST(TileDetailTextTest, DescriptionTakesTheFirstNonBlankLine)
{
    EXPECT_EQ(TileDetailText::firstLine(QStringLiteral("  \n\t \r\n  third line  \nfourth")),
        QStringLiteral("third line"));
    EXPECT_EQ(TileDetailText::firstLine(QStringLiteral("a\u2028b")), QStringLiteral("a"));
    EXPECT_EQ(TileDetailText::firstLine(QStringLiteral(" \n ")), QString());
    EXPECT_EQ(TileDetailText::firstLine(std::nullopt), QString());
    TileDetailValues v = named(QStringLiteral("a.jpg"));
    v.description = QStringLiteral(" \n \n");
    EXPECT_EQ(
        TileDetailText::lines(v, TileDetails::description), QStringList { QStringLiteral("No description") });
}

TEST(TileDetailTextTest, PeopleDimensionsAndFallbacks)
{
    TileDetailValues v = named(QStringLiteral("a.jpg"));
    v.people = { QStringLiteral("  Ann "), QString(), QStringLiteral("   ") };
    EXPECT_EQ(TileDetailText::text(TileDetails::people, v), QStringLiteral("Ann"));
    v.people = { QStringLiteral(" "), QString() };
    EXPECT_EQ(TileDetailText::lines(v, TileDetails::people), QStringList { QStringLiteral("No people") });

    v.pixelWidth = 4000;
    v.pixelHeight = 3000;
    EXPECT_EQ(TileDetailText::text(TileDetails::dimensions, v), QStringLiteral("4000 \u00D7 3000"));
    v.pixelWidth = 0;
    EXPECT_EQ(
        TileDetailText::lines(v, TileDetails::dimensions), QStringList { QStringLiteral("No dimensions") });

    const QList<QPair<TileDetails, QString>> fallbacks {
        { TileDetails::captureDate, QStringLiteral("No capture date") },
        { TileDetails::title, QStringLiteral("No title") },
        { TileDetails::camera, QStringLiteral("No camera") },
        { TileDetails::fileType, QStringLiteral("No file type") },
        { TileDetails::fileSize, QStringLiteral("No file size") },
    };
    for (const auto& [line, text] : fallbacks)
        EXPECT_EQ(TileDetailText::lines(named(QStringLiteral("x")), line), QStringList { text });
    // The file name has no fallback.
    EXPECT_EQ(TileDetailText::lines(named(QString()), TileDetails::fileName), QStringList { QString() });
}

TEST(TileDetailTextTest, CaptureDateWithSubsecondsAndUTC)
{
    TileDetailValues v = named(QStringLiteral("a.jpg"));
    v.captureDate = QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
    v.captureSubseconds = QStringLiteral("123456");
    v.captureDateIsUTC = true;
    const QString text = TileDetailText::text(TileDetails::captureDate, v);
    EXPECT_TRUE(text.startsWith(QStringLiteral("2023"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("09.123"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1234")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" UTC")));
    const QString spoken = TileDetailText::spoken(v, TileDetails::captureDate, std::nullopt, std::nullopt);
    EXPECT_EQ(spoken, QStringLiteral("a.jpg, capture date: ") + text);
}

TEST(TileDetailTextTest, SpokenParts)
{
    TileDetailValues v = named(QStringLiteral("a.jpg"));
    EXPECT_EQ(TileDetailText::spoken(v, TileDetails::fileName, std::nullopt, std::nullopt),
        QStringLiteral("a.jpg"));
    // A location badge without a location says nothing of it.
    EXPECT_EQ(TileDetailText::spoken(
                  v, TileDetails::fileName | TileDetails::locationBadge, std::nullopt, QString()),
        QStringLiteral("a.jpg"));
    v.hasLocation = true;
    v.timeUncertain = true;
    v.camera = QStringLiteral(" Nikon Z 6 ");
    v.title = QStringLiteral("Harbour");
    const TileDetails details
        = TileDetails::title | TileDetails::camera | TileDetails::locationBadge | TileDetails::clockBadge;
    EXPECT_EQ(TileDetailText::spoken(v, details, QStringLiteral("Red"), QStringLiteral("File not found")),
        QStringLiteral(
            "a.jpg, title: Harbour, camera: Nikon Z 6, label Red, has a location, capture time uncertain, "
            "File not found"));
    // The file name is spoken even when its line is off; missing values speak their fallback.
    EXPECT_EQ(TileDetailText::spoken(
                  named(QStringLiteral("b.jpg")), TileDetails::people, std::nullopt, std::nullopt),
        QStringLiteral("b.jpg, No people"));
}

TEST(TileDetailTextTest, FileSizes)
{
    TileDetailValues v = named(QStringLiteral("a.jpg"));
    EXPECT_EQ(TileDetailText::text(TileDetails::fileSize, v), QString());
    v.fileSizeBytes = 1;
    EXPECT_EQ(TileDetailText::text(TileDetails::fileSize, v), QStringLiteral("1 byte"));
    v.fileSizeBytes = 999;
    EXPECT_EQ(TileDetailText::text(TileDetails::fileSize, v), QStringLiteral("999 bytes"));
    v.fileSizeBytes = 2'345'678;
    EXPECT_EQ(TileDetailText::text(TileDetails::fileSize, v), QStringLiteral("2.3 MB"));
    v.fileSizeBytes = 1'500;
    EXPECT_EQ(TileDetailText::text(TileDetails::fileSize, v), QStringLiteral("2 KB"));
}
