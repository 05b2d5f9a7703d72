#include "grid/TileFailureBox.h"

#include "metadata/AddPlan.h"

#include <gtest/gtest.h>

using namespace vt;

// A file of a kind that plays or opens elsewhere is no error: it shows its
// kind and type, never the words that it cannot be shown.
TEST(TileFailureBoxTest, KindsThatWorkElsewhereShowTheirSymbolAndTypeName)
{
    const QList<std::pair<QString, QString>> cases {
        { QStringLiteral("/music/song.mp3"), QStringLiteral("music.note") },
        { QStringLiteral("/music/Song.FLAC"), QStringLiteral("music.note") },
        { QStringLiteral("/music/take.m4a"), QStringLiteral("music.note") },
        { QStringLiteral("/music/room.wav"), QStringLiteral("music.note") },
        { QStringLiteral("/clips/clip.mp4"), QStringLiteral("film") },
        { QStringLiteral("/docs/page.pdf"), QStringLiteral("doc.text") },
        { QStringLiteral("/art/poster.ai"), QStringLiteral("paintpalette") },
        { QStringLiteral("/models/part.3mf"), QStringLiteral("cube") },
    };
    for (const auto& [path, symbol] : cases) {
        const TileFailureBox::Face face = TileFailureBox::of(path);
        EXPECT_EQ(face.symbol, symbol) << path.toStdString();
        EXPECT_EQ(face.words, MediaFormats::typeName(path)) << path.toStdString();
        EXPECT_FALSE(face.words.isEmpty()) << path.toStdString();
        EXPECT_NE(face.words, QStringLiteral("Cannot show this file")) << path.toStdString();
    }
}

TEST(TileFailureBoxTest, PicturesAndUnknownFilesCannotBeShown)
{
    const TileFailureBox::Face expected { QStringLiteral("photo.badge.exclamationmark"),
        QStringLiteral("Cannot show this file") };
    // No system version bars a type on this platform, JPEG XL and AVIF included.
    for (const char* path :
        { "/p/IMG_0001.JPG", "/p/shot.heic", "/p/new.jxl", "/p/new.avif", "/p/data.xyz", "/p/no-extension" })
        EXPECT_EQ(TileFailureBox::of(QString::fromUtf8(path)), expected) << path;
}
