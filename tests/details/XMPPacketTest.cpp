/*
 * Builds small JPEG, TIFF and PNG files byte by byte and checks the size that XMPPacket finds for
 * the XMP packet in them. Three answers are told apart: the size in bytes, 0 for a file that was
 * followed properly and has no packet, and none for a file that is cut off, malformed or of
 * another kind. The last test compares the sizes with the packets that ExifTool takes out of real
 * files.
 */
#include "details/XMPPacket.h"

#include "JPEGBytes.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::be16;
using test::be32;
using test::segment;

// Writes the bytes to a file and measures that. The default name says nothing about the format, so
// it has to be recognised from the contents.
std::optional<qint64> countOf(const QByteArray& bytes, const char* name = "f.bin")
{
    test::TempFolder folder;
    folder.write(name, bytes);
    return XMPPacket::byteCount(folder.file(name));
}

QByteArray le16(quint16 v)
{
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}

QByteArray le32(quint32 v)
{
    return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16));
}

// A little-endian TIFF whose first directory holds one entry of the given tag.
QByteArray tiffWith(quint16 tag, quint16 type, quint32 count, quint16 entries = 1)
{
    // The directory starts at offset 8, directly after the 4 bytes of the header and this 4-byte
    // offset.
    QByteArray out = QByteArray("II*\0", 4) + le32(8) + le16(entries);
    // The first entry carries the wanted tag and the others count up from 256. With 4,999 entries,
    // tag 700 comes up again at i = 444, but with the same type and count, so the answer is the
    // same.
    for (quint16 i = 0; i < entries; ++i)
        out += le16(i == 0 ? tag : quint16(256 + i)) + le16(type) + le32(count) + le32(0);
    return out + le32(0);
}

// The length covers the data alone. The checksum is left at zero, so these tests depend on it not
// being verified.
QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    return be32(quint32(data.size())) + type + data + be32(0);
}

QByteArray pngWith(const QList<QByteArray>& chunks)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += chunk("IHDR", QByteArray(13, '\0'));
    for (const QByteArray& c : chunks)
        out += c;
    return out + chunk("IEND", {});
}

// Without language and translation, 22 bytes precede the packet: 18 for the keyword and its null,
// 2 for flag and method, and 2 closing nulls. A packet of 2,500 bytes thus makes 2,522.
QByteArray xmpText(const QByteArray& language, const QByteArray& translated, qsizetype packet, char flag = 0)
{
    return QByteArray("XML:com.adobe.xmp\0", 18) + flag + '\0' + language + '\0' + translated + '\0'
        + QByteArray(packet, 'p');
}

TEST(XMPPacketTest, JPEGSegments)
{
    // A segment of length 4,000 carries a payload of 3,998 bytes.
    const QByteArray packet(3998 - 29, 'x');
    EXPECT_EQ(countOf(test::soi() + test::xmpSegment(packet) + test::scanAndData()), 3969);
    const QByteArray exif = segment(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(500, 'e'));
    EXPECT_EQ(countOf(test::soi() + exif + test::xmpSegment("abc") + test::scanAndData()), 3);
    EXPECT_EQ(countOf(test::soi() + exif + test::scanAndData()), 0);
    EXPECT_EQ(countOf(test::soi() + exif), std::nullopt); // ends before any image data
    // A segment's length includes its own two bytes, so a length of 1 is impossible.
    EXPECT_EQ(countOf(test::soi() + QByteArray("\xFF\xE1\0\x01", 4) + test::scanAndData()), std::nullopt);
}

TEST(XMPPacketTest, JPEGHeadInMemory)
{
    const QByteArray head
        = test::soi() + test::xmpSegment("12345") + segment(0xDA, QByteArray(10, 1)) + "\xFF\xD9";
    EXPECT_EQ(XMPPacket::byteCountOfJPEGHead(head), 5);
    // Seven bytes end inside the XMP segment, so its size cannot be confirmed.
    EXPECT_EQ(XMPPacket::byteCountOfJPEGHead(head.first(7)), std::nullopt);
    EXPECT_EQ(XMPPacket::byteCountOfJPEGHead(QByteArray(20, 'x')), std::nullopt);
}

TEST(XMPPacketTest, TIFFDirectory)
{
    EXPECT_EQ(countOf(tiffWith(700, 7, 12345)), 12345);
    EXPECT_EQ(countOf(tiffWith(700, 1, 10)), 10);
    // Types 7 and 1 count single bytes, so the count is the size; type 2, text, is not accepted
    // for this tag.
    EXPECT_EQ(countOf(tiffWith(700, 2, 12345)), std::nullopt);
    EXPECT_EQ(countOf(tiffWith(256, 3, 1)), 0);
    EXPECT_EQ(countOf(tiffWith(700, 7, 1, 4999)), 1);
    // The file really holds room for 5,000 entries, so it is turned down for their number and not
    // for being cut off; 4,999 still pass.
    QByteArray tooMany = QByteArray("II*\0", 4) + le32(8) + le16(5000) + QByteArray(5000 * 12 + 4, '\0');
    EXPECT_EQ(countOf(tooMany), std::nullopt);
    QByteArray big = QByteArray("MM\0*", 4) + be32(8) + be16(1) + be16(700) + be16(7) + be32(77) + be32(0);
    EXPECT_EQ(countOf(big), 77);
}

TEST(XMPPacketTest, PNGChunks)
{
    const QByteArray text = xmpText({}, {}, 2500);
    ASSERT_EQ(text.size(), 2522);
    EXPECT_EQ(countOf(pngWith({ chunk("iTXt", text) })), 2500);
    EXPECT_EQ(countOf(pngWith({ chunk("iTXt", xmpText("en", "XMP", 100)) })), 100);
    // Flag 1 says that the text is compressed, so its stored length is not the packet's size.
    EXPECT_EQ(countOf(pngWith({ chunk("iTXt", xmpText({}, {}, 100, 1)) })), std::nullopt);
    // A packet after the image data is not looked for.
    EXPECT_EQ(countOf(pngWith({ chunk("IDAT", "zz"), chunk("iTXt", text) })), 0);
    EXPECT_EQ(countOf(pngWith({ chunk("tEXt", "Comment\0hello") })), 0);
    // The chunk claims more data than the file holds.
    QByteArray cut = pngWith({ chunk("iTXt", text) });
    // Keeps the signature (8), the whole IHDR chunk (25), the length and type of the iTXt chunk
    // (8) and 1,000 of its 2,522 bytes.
    cut.truncate(8 + 25 + 8 + 1000);
    EXPECT_EQ(countOf(cut), std::nullopt);
    // Other keywords are passed over.
    EXPECT_EQ(countOf(pngWith({ chunk("iTXt", QByteArray("Description\0\0\0\0\0hello there", 27)) })), 0);
}

TEST(XMPPacketTest, OtherFilesGiveNone)
{
    EXPECT_EQ(countOf(QByteArray("%PDF-1.4\n", 9) + QByteArray(100, ' ')), std::nullopt);
    EXPECT_EQ(countOf(QByteArray(4, '\0') + "ftypheic" + QByteArray(100, '\0')), std::nullopt);
    EXPECT_EQ(countOf(QByteArray("\xFF\xD8\xFF", 3)), std::nullopt);
    EXPECT_EQ(XMPPacket::byteCount(QStringLiteral("/nonexistent/vt/x.png")), std::nullopt);
}

TEST(XMPPacketTest, FilesWrittenByExifTool)
{
    const QString tool = test::findTool(QStringLiteral("exiftool"));
    ASSERT_FALSE(tool.isEmpty());
    test::TempFolder folder;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char* name : { "a.jpg", "a.png", "a.tif" }) {
        const QString path = folder.file(QString::fromLatin1(name));
        ASSERT_TRUE(image.save(path)) << name;
        ASSERT_EQ(QProcess::execute(tool,
                      { QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                          QStringLiteral("-XMP-dc:Title=Hello"), path }),
            0);
        QProcess dump;
        // With -b, ExifTool writes the packet out raw, so the length of its output is the size to
        // expect.
        dump.start(tool, { QStringLiteral("-b"), QStringLiteral("-XMP"), path });
        ASSERT_TRUE(dump.waitForFinished());
        const QByteArray packet = dump.readAllStandardOutput();
        ASSERT_FALSE(packet.isEmpty()) << name;
        EXPECT_EQ(XMPPacket::byteCount(path), packet.size()) << name;
    }
}

} // namespace
} // namespace vt
