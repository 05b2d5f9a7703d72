/*
 * Checks the decoders that make slideshow tile pictures, using real files in a temporary folder.
 * One group of tests covers size and orientation, the other that a path listed in UnreachableFiles
 * yields nothing and starts no outside program. The photos need exiftool on the machine for their
 * orientation tag.
 */
#include "slideshow/SlideshowTileDecoders.h"
#include "../support/TestSupport.h"

#include "filestate/UnreachableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

// False when the tool is not found, does not finish within 60 seconds or ends with a non-zero
// code.
bool run(const QString& tool, const QStringList& arguments)
{
    const QString program = test::findTool(tool);
    if (program.isEmpty())
        return false;
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

struct TileDecoders : ::testing::Test {
    test::TempFolder folder;
    const QUuid owner = QUuid::createUuid();

    // The list of unreachable files is shared by the whole process, so this fixture's entries,
    // kept under its own id, are cleared for the tests that follow.
    ~TileDecoders() override { UnreachableFiles::shared().set({}, owner); }

    // A photo stored 600 × 400 with the given EXIF orientation.
    QString photo(int orientation)
    {
        const QString path = folder.file(QStringLiteral("photo-%1.jpg").arg(orientation));
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "JPEG"));
        // Only the tag changes; the stored pixels stay 600 × 400. -n takes the orientation as a
        // number, and -overwrite_original leaves no backup copy in the folder.
        EXPECT_TRUE(run(QStringLiteral("exiftool"),
            { QStringLiteral("-n"), QStringLiteral("-Orientation=%1").arg(orientation),
                QStringLiteral("-overwrite_original"), path }));
        return path;
    }

    void refuse(const QString& path)
    {
        UnreachableFiles::shared().set({ { path, QStringLiteral("offline") } }, owner);
    }
};

TEST_F(TileDecoders, NaturalSizeTurnsForOrientationsFiveToEight)
{
    EXPECT_EQ(SlideshowTileDecoders::decodeNaturalSize(photo(1)), QSizeF(600, 400));
    // Orientation 6 is a quarter turn and swaps the sides; 3 is a half turn and keeps them.
    EXPECT_EQ(SlideshowTileDecoders::decodeNaturalSize(photo(6)), QSizeF(400, 600));
    EXPECT_EQ(SlideshowTileDecoders::decodeNaturalSize(photo(3)), QSizeF(600, 400));
    const QString document = folder.file(QStringLiteral("notes.txt"));
    ASSERT_TRUE(folder.write(QStringLiteral("notes.txt"), "text"));
    EXPECT_EQ(SlideshowTileDecoders::decodeNaturalSize(document), std::nullopt);
}

TEST_F(TileDecoders, TileAndSharpPicturesAreBoundedAndPlaced)
{
    const QString path = photo(6);
    // The limit applies to the longer side after the turn: 400 × 600 becomes 200 × 300.
    const std::optional<MediaPicture> tile = SlideshowTileDecoders::decodeTileImage(path, 300, 0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->image.size(), QSize(200, 300));
    EXPECT_EQ(tile->pointSize, QSizeF(200, 300));
    // An extra quarter turn puts the picture on its side again.
    const std::optional<MediaPicture> turned = SlideshowTileDecoders::decodeTileImage(path, 300, 1);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->image.size(), QSize(300, 200));

    // The sharp picture has more pixels but keeps the tile's size in points, so it can replace the
    // tile without a jump: 400 × 600 pixels on 200 × 300 points.
    const std::optional<MediaPicture> sharp
        = SlideshowTileDecoders::decodeSharpImage(path, 600, QSizeF(200, 300), 0);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->image.size(), QSize(400, 600));
    EXPECT_EQ(sharp->pointSize, QSizeF(200, 300));
}

TEST_F(TileDecoders, RefusedFilesNeverReachADecoderOrThumbnailer)
{
    // A thumbnailer for plain text that leaves a mark each time it is asked.
    const QString data = folder.file(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/thumbnailers")));
    const QString marks = folder.file(QStringLiteral("marks"));
    const QString script = folder.file(QStringLiteral("thumb.sh"));
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("made.png"))));
    // The script notes that it was called, then copies a ready picture to its second argument, the
    // output path given as %o in the entry below.
    ASSERT_TRUE(folder.write(QStringLiteral("thumb.sh"),
        QStringLiteral("#!/bin/sh\necho asked >> '%1'\ncp '%2' \"$2\"\n")
            .arg(marks, folder.file(QStringLiteral("made.png")))
            .toUtf8()));
    QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(folder.write(QStringLiteral("data/thumbnailers/text.thumbnailer"),
        QStringLiteral("[Thumbnailer Entry]\nExec=%1 %i %o %s\nMimeType=text/plain;\n")
            .arg(script)
            .toUtf8()));
    // Set before the first decode, so the lookup finds the entry written above.
    const test::ScopedEnv dataHome("XDG_DATA_HOME", data.toUtf8());

    ASSERT_TRUE(folder.write(QStringLiteral("notes.txt"), "some words"));
    const QString document = folder.file(QStringLiteral("notes.txt"));
    const QString still = photo(1);

    // Not refused: the thumbnailer makes the document's picture, which shows the check can see it.
    EXPECT_TRUE(SlideshowTileDecoders::decodeTileImage(document, 256, 0));
    ASSERT_TRUE(QFileInfo::exists(marks));
    // Cleared so that a mark found later can only come from a request made after the refusal.
    QFile::remove(marks);

    refuse(document);
    // The same path gave a picture a moment ago, so the refusal also has to win over anything kept
    // from then.
    EXPECT_EQ(SlideshowTileDecoders::decodeTileImage(document, 256, 0), std::nullopt);
    EXPECT_EQ(SlideshowTileDecoders::decodeSharpImage(document, 512, QSizeF(64, 32), 0), std::nullopt);
    EXPECT_EQ(SlideshowTileDecoders::decodeFullImage(document, 0), std::nullopt);
    // Empty results alone could also mean a thumbnailer that failed; the missing mark shows it was
    // never asked.
    EXPECT_FALSE(QFileInfo::exists(marks));

    refuse(still);
    EXPECT_EQ(SlideshowTileDecoders::decodeNaturalSize(still), std::nullopt);
    EXPECT_EQ(SlideshowTileDecoders::decodeTileImage(still, 300, 0), std::nullopt);
}

} // namespace
} // namespace vt
