#include "media/MediaDecoders.h"
#include "../support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <zlib.h>

namespace vt {
namespace {

bool run(const QString& tool, const QStringList& arguments)
{
    const QString program = test::findTool(tool);
    if (program.isEmpty())
        return false;
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

struct Decoders : ::testing::Test {
    test::TempFolder folder;

    // A photo stored 600 × 400 whose EXIF orientation turns it upright.
    QString photo(int orientation)
    {
        const QString path = folder.file(QStringLiteral("photo-%1.jpg").arg(orientation));
        EXPECT_TRUE(run(QStringLiteral("convert"),
            { QStringLiteral("-size"), QStringLiteral("600x400"), QStringLiteral("gradient:red-blue"),
                path }));
        EXPECT_TRUE(run(QStringLiteral("exiftool"),
            { QStringLiteral("-n"), QStringLiteral("-Orientation=%1").arg(orientation),
                QStringLiteral("-overwrite_original"), path }));
        return path;
    }
};

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    const quint32 length = quint32(data.size());
    out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    const QByteArray body = QByteArray(type, 4) + data;
    out.append(body);
    const quint32 crc
        = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return out;
}

// A few hundred bytes that claim a picture of 60000 × 60000.
QByteArray hugePNG()
{
    QByteArray header;
    for (quint32 side : { 60000u, 60000u })
        header.append(char(side >> 24)).append(char(side >> 16)).append(char(side >> 8)).append(char(side));
    header.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    QByteArray raw(256, '\0');
    QByteArray packed(512, '\0');
    uLongf packedSize = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
        reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
    packed.resize(qsizetype(packedSize));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed)
        + pngChunk("IEND", {});
}

// A JPEG head claiming 65000 × 65000, with no picture data.
QByteArray hugeJPEG()
{
    QByteArray bytes("\xFF\xD8", 2);
    bytes += QByteArray("\xFF\xC0\x00\x11\x08\xFD\xE8\xFD\xE8\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
    bytes += QByteArray("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
    bytes += QByteArray(64, '\0');
    bytes += QByteArray("\xFF\xD9", 2);
    return bytes;
}

TEST_F(Decoders, TheDisplayPictureIsSmallButPlacedAtTheFullUprightSize)
{
    const QString path = photo(6);
    const std::optional<MediaPicture> shown = MediaDecoders::decodeDisplayImage(path, 200, 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pointSize, QSizeF(400, 600));
    EXPECT_LE(std::max(shown->image.width(), shown->image.height()), 200);
    EXPECT_GT(shown->image.height(), shown->image.width()) << "upright";

    const std::optional<MediaPicture> turned = MediaDecoders::decodeDisplayImage(path, 200, 1);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pointSize, QSizeF(600, 400));
    EXPECT_GT(turned->image.width(), turned->image.height());
}

TEST_F(Decoders, NoMorePixelsThanThePhotoHasAndNoneForNoSize)
{
    const QString path = photo(1);
    const std::optional<MediaPicture> shown = MediaDecoders::decodeDisplayImage(path, 5000, 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->image.size(), QSize(600, 400));
    EXPECT_FALSE(MediaDecoders::decodeDisplayImage(path, 0, 0));
}

TEST_F(Decoders, TheFullPictureIsWholeUprightAndTurned)
{
    const std::optional<MediaPicture> full = MediaDecoders::decodeFullImage(photo(6), 0);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->image.size(), QSize(400, 600));
    EXPECT_EQ(full->pointSize, QSizeF(400, 600));
    const std::optional<MediaPicture> turned = MediaDecoders::decodeFullImage(photo(6), 3);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->image.size(), QSize(600, 400));
}

TEST_F(Decoders, ATinyFileClaimingAHugePictureIsNoPicture)
{
    for (const auto& [name, bytes] : { std::pair { QStringLiteral("huge.png"), hugePNG() },
             std::pair { QStringLiteral("huge.jpg"), hugeJPEG() },
             std::pair { QStringLiteral("huge.cr2"), hugeJPEG() } }) {
        ASSERT_TRUE(folder.write(name, bytes));
        EXPECT_LT(bytes.size(), 1000);
        EXPECT_FALSE(MediaDecoders::decodeDisplayImage(folder.file(name), 2000, 0)) << name.toStdString();
        EXPECT_FALSE(MediaDecoders::decodeFullImage(folder.file(name), 0)) << name.toStdString();
    }
}

TEST_F(Decoders, AudioHasNoPictureAndADrawingIsRendered)
{
    ASSERT_TRUE(folder.write(QStringLiteral("song.mp3"), QByteArray(400, '\x01')));
    EXPECT_FALSE(MediaDecoders::decodeFullImage(folder.file(QStringLiteral("song.mp3")), 0));
    ASSERT_TRUE(folder.write(QStringLiteral("mark.svg"),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" "
        "height=\"20\" "
        "fill=\"teal\"/></svg>"));
    const std::optional<MediaPicture> drawn
        = MediaDecoders::decodeFullImage(folder.file(QStringLiteral("mark.svg")), 0);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->image.width(), 2880);
    EXPECT_EQ(drawn->image.height(), 1440);
}

TEST_F(Decoders, AMissingOrUnreadableFileGivesNothing)
{
    EXPECT_FALSE(MediaDecoders::decodeDisplayImage(folder.file(QStringLiteral("gone.jpg")), 300, 0));
    EXPECT_FALSE(MediaDecoders::decodeFullImage(folder.file(QStringLiteral("gone.jpg")), 0));
    ASSERT_TRUE(folder.write(QStringLiteral("noise.jpg"), QByteArray(3000, '\x5A')));
    EXPECT_FALSE(MediaDecoders::decodeFullImage(folder.file(QStringLiteral("noise.jpg")), 0));
}

} // namespace
} // namespace vt
