/*
 * Checks how keywords are read from IIM data and when a shortened keyword is restored from XMP.
 * The helpers build the bytes in layers: datasets form an IIM block, resources wrap it and its
 * digest, and a JPEG or TIFF carries them beside an XMP packet. IIMBlock decodes these layers, and
 * KeywordRules then compares its result with a keyword list. Restoring depends on a stored MD5
 * digest that differs from the block's own, so most fixtures vary the digest, the packet or both.
 */
#include "details/IIMBlock.h"
#include "details/KeywordRules.h"

#include "JPEGBytes.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::be16;
using test::be32;
using test::segment;

QByteArray dataset(int record, int number, const QByteArray& value)
{
    // The header is five bytes: marker, record, number and a two-byte big-endian length. This
    // short form holds values below 32768 bytes, since the top bit of the length marks the
    // extended form.
    return QByteArray(1, '\x1C') + char(record) + char(number) + be16(quint16(value.size())) + value;
}

QByteArray keywordsIIM(const QList<QByteArray>& keywords, const QByteArray& characterSet = {})
{
    // Dataset 1:90 declares the character set and has to come before the keywords it applies to.
    // Each keyword is a separate 2:25 dataset.
    QByteArray out;
    if (!characterSet.isEmpty())
        out += dataset(1, 90, characterSet);
    out += dataset(2, 0, be16(4));
    for (const QByteArray& k : keywords)
        out += dataset(2, 25, k);
    return out;
}

QByteArray resource(quint16 id, const QByteArray& data, const QByteArray& name = {})
{
    // The name is a length byte plus its text, and the two together are padded to an even size. An
    // empty name therefore takes two bytes, not one.
    QByteArray out = QByteArray("8BIM") + be16(id) + char(name.size()) + name;
    if ((1 + name.size()) % 2)
        out += '\0';
    // The size field holds the length without padding, so a reader must add the pad byte itself
    // before it looks for the next resource.
    out += be32(quint32(data.size())) + data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

QByteArray md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QByteArray subjectPacket(const QStringList& items, const QByteArray& prologue = {})
{
    // Items go in unescaped, so a test can place an entity reference such as &e; in the packet.
    QByteArray lis;
    for (const QString& item : items)
        lis += "<rdf:li>" + item.toUtf8() + "</rdf:li>";
    return prologue
        + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
          "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
          "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:subject><rdf:Bag>"
        + lis + "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";
}

QByteArray jpegWith(const QByteArray& resources, const QByteArray& packet)
{
    QByteArray out = test::soi();
    if (!packet.isEmpty())
        out += test::xmpSegment(packet);
    // The explicit length of 14 keeps the zero byte that ends the signature; a plain literal would
    // stop before it.
    out += segment(0xED, QByteArray("Photoshop 3.0\0", 14) + resources);
    return out + test::scanAndData();
}

TEST(IIMBlockTest, DatasetsAndEncodings)
{
    // Without a declared character set, bytes that are valid UTF-8 are taken as UTF-8. The digest
    // covers the whole block, version dataset included, not just the keywords.
    const IIMBlock plain = IIMBlock::make(keywordsIIM({ "sea", "sky" }), std::nullopt);
    EXPECT_EQ(plain.keywords, QStringList({ "sea", "sky" }));
    EXPECT_TRUE(plain.isUTF8);
    EXPECT_EQ(plain.digest, md5(keywordsIIM({ "sea", "sky" })));

    // A lone E9 byte is not valid UTF-8, so the block falls back to Windows-1252, where 80 is the
    // euro sign.
    const IIMBlock latin = IIMBlock::make(keywordsIIM({ "caf\xE9", "\x80uro" }), std::nullopt);
    EXPECT_FALSE(latin.isUTF8);
    EXPECT_EQ(latin.keywords, QStringList({ QString::fromUtf8("café"), QString::fromUtf8("€uro") }));

    // A declared UTF-8 block does not fall back. The undecodable keyword stays as an empty string,
    // so later keywords keep their positions until cleanRead removes it.
    const IIMBlock declared = IIMBlock::make(keywordsIIM({ "caf\xE9", "ok" }, "\x1B%G"), std::nullopt);
    EXPECT_TRUE(declared.isUTF8);
    EXPECT_EQ(declared.keywords, QStringList({ QString(), "ok" }));
    EXPECT_EQ(KeywordRules::cleanRead(declared.keywords), QStringList({ "ok" }));

    // An extended length of two bytes, then a dataset that runs past the end.
    const QByteArray extended = QByteArray("\x1C\x02\x19\x80\x02", 5) + be16(3) + "abc";
    // The header promises two bytes but only one is left. The damaged dataset is dropped, and the
    // keyword read before it survives.
    const QByteArray broken = dataset(2, 25, "zz").first(6);
    EXPECT_EQ(IIMBlock::make(extended + broken, std::nullopt).keywords, QStringList({ "abc" }));
    // Five length bytes of 01 give 0x0101010101, a length too large for 32 bits, with only four
    // bytes remaining. It must yield no keyword instead of wrapping to a small length.
    EXPECT_TRUE(IIMBlock::make(QByteArray("\x1C\x02\x19\x80\x05", 5) + QByteArray(9, 1), std::nullopt)
                    .keywords.isEmpty());
}

TEST(IIMBlockTest, ResourceNamesArePaddedToEvenLengths)
{
    const QByteArray iim = keywordsIIM({ "k" });
    for (const QByteArray& name : { QByteArray(), QByteArray("a"), QByteArray("ab") }) {
        // The leading resource has three data bytes and the IIM block 13, both odd. Missing a pad
        // byte in a name or in data would misplace the next signature, and the block or its digest
        // would be lost.
        const QByteArray resources = resource(0x0400, "xyz", name) + resource(0x0404, iim, name)
            + resource(0x0425, QByteArray(16, 'd'), name);
        const auto block = IIMBlock::fromResources(resources);
        ASSERT_TRUE(block) << name.size();
        EXPECT_EQ(block->keywords, QStringList({ "k" }));
        EXPECT_EQ(block->storedDigest, QByteArray(16, 'd'));
    }
    // Four signature bytes, two for the id, the padded name and four for the size: 4 + 2 + 2 + 4 =
    // 12. A one-letter name fits in the same two bytes; two letters need four, giving 14.
    EXPECT_EQ(resource(0x0404, "", {}).size(), 12);
    EXPECT_EQ(resource(0x0404, "", "a").size(), 12);
    EXPECT_EQ(resource(0x0404, "", "ab").size(), 14);
    // A digest alone is not a block, because there is no IIM data for it to describe.
    EXPECT_FALSE(IIMBlock::fromResources(resource(0x0425, QByteArray(16, 'd'))));
    // A digest of another length is no digest.
    EXPECT_FALSE(
        IIMBlock::fromResources(resource(0x0404, iim) + resource(0x0425, QByteArray(15, 'd')))->storedDigest);
}

TEST(IIMBlockTest, CutKeywordRecoveredFromXMPWhenDigestDiffers)
{
    const QString a64(64, 'A'), a70(70, 'A');
    const QByteArray iim = keywordsIIM({ "sea", a64.toLatin1() });
    const QByteArray packet = subjectPacket({ "sea", a70 });
    // The stored digest is not the MD5 of the block, so the IIM data changed after the digest was
    // written. That makes the XMP items usable for recovery.
    const auto stale = IIMBlock::readJPEGHead(
        jpegWith(resource(0x0404, iim) + resource(0x0425, QByteArray(16, 'x')), packet));
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->xmpKeywords, QStringList({ "sea", a70 }));
    // Only the cut item is replaced, but the result is the whole list. When nothing needs changing
    // the result is std::nullopt, not an equal list.
    EXPECT_EQ(KeywordRules::reconciled({ "sea", a64 }, stale), QStringList({ "sea", a70 }));

    // The digest matches the block: nothing is changed, whatever the XMP says.
    const auto fresh
        = IIMBlock::readJPEGHead(jpegWith(resource(0x0404, iim) + resource(0x0425, md5(iim)), packet));
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->xmpKeywords);
    EXPECT_EQ(KeywordRules::reconciled({ "sea", a64 }, fresh), std::nullopt);

    // No digest resource at all.
    const auto none = IIMBlock::readJPEGHead(jpegWith(resource(0x0404, iim), packet));
    ASSERT_TRUE(none);
    EXPECT_EQ(KeywordRules::reconciled({ "sea", a64 }, none), std::nullopt);
}

TEST(IIMBlockTest, RecoveryRules)
{
    const auto enc = KeywordRules::Encoding::utf8;
    const QString a60(60, 'A'), a61(61, 'A'), a64(64, 'A');
    // Exactly 60 bytes is left alone, while 61 counts as possibly cut. A 64-byte limit can leave
    // 61 bytes when a four-byte UTF-8 character does not fit whole.
    EXPECT_EQ(KeywordRules::recoverTruncated({ a60 }, { QString(70, 'A') }, enc), QStringList({ a60 }));
    EXPECT_EQ(KeywordRules::recoverTruncated({ a61 }, { QString(70, 'A') }, enc),
        QStringList({ QString(70, 'A') }));
    // Length alone is not enough: the XMP item must also be longer and begin with the shortened
    // keyword.
    EXPECT_EQ(KeywordRules::recoverTruncated({ a64 }, { a64 }, enc), QStringList({ a64 }));
    EXPECT_EQ(KeywordRules::recoverTruncated({ a64 }, { QString(70, 'B') }, enc), QStringList({ a64 }));
    // Recovery items at other places are never used; the list keeps its length.
    EXPECT_EQ(
        KeywordRules::recoverTruncated({ "x", a64 }, { QString(70, 'A') }, enc), QStringList({ "x", a64 }));
    // 32 letters é are 64 bytes in UTF-8 but 32 in Windows-1252.
    const QString e32(32, QChar(0xE9));
    // The longer word begins with the same 32 letters, so the encoding alone decides between the
    // two results.
    const QString e40(40, QChar(0xE9));
    EXPECT_EQ(KeywordRules::recoverTruncated({ e32 }, { e40 }, enc), QStringList({ e40 }));
    EXPECT_EQ(KeywordRules::recoverTruncated({ e32 }, { e40 }, KeywordRules::Encoding::windows1252),
        QStringList({ e32 }));
}

TEST(IIMBlockTest, XMPSubjectRefusesEntityDeclarations)
{
    EXPECT_EQ(IIMBlock::xmpSubject(subjectPacket({ " a ", "", "b" })), QStringList({ "a", "b" }));
    const QByteArray doctype = "<?xml version='1.0'?><!DOCTYPE x:xmpmeta [<!ENTITY e 'boom'>]>";
    // The entity is declared but never used, so the declaration itself is enough for the packet to
    // be refused.
    EXPECT_EQ(IIMBlock::xmpSubject(subjectPacket({ "a" }, doctype)), std::nullopt);
    const QByteArray external = "<!DOCTYPE x:xmpmeta [<!ENTITY e SYSTEM 'file:///etc/passwd'>]>";
    EXPECT_EQ(IIMBlock::xmpSubject(subjectPacket({ "&e;" }, external)), std::nullopt);
    // Malformed XML gives std::nullopt, which differs from a readable packet with an empty subject
    // list.
    EXPECT_EQ(IIMBlock::xmpSubject("<not xml"), std::nullopt);
}

TEST(IIMBlockTest, TIFFTags)
{
    // Little-endian TIFF with tags 700, 33723 and 34377.
    auto le16 = [](quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    auto le32 = [&](quint32 v) { return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16)); };
    const QByteArray iim = keywordsIIM({ QByteArray(64, 'A') });
    const QByteArray packet = subjectPacket({ QString(70, 'A') });
    const QByteArray resources = resource(0x0425, QByteArray(16, 'x'));
    // Values start after the 8-byte header, the 2-byte entry count, three 12-byte entries and the
    // 4-byte link to the next directory: 8 + 2 + 36 + 4 = 50.
    const quint32 data = 8 + 2 + 3 * 12 + 4;
    QByteArray tiff = QByteArray("II*\0", 4) + le32(8) + le16(3);
    // Each entry is tag, type, count and offset, in ascending tag order. The values are longer
    // than four bytes, so the last field points to them instead of holding them.
    tiff += le16(700) + le16(1) + le32(quint32(packet.size())) + le32(data);
    tiff += le16(33723) + le16(7) + le32(quint32(iim.size())) + le32(data + quint32(packet.size()));
    tiff += le16(34377) + le16(1) + le32(quint32(resources.size()))
        + le32(data + quint32(packet.size() + iim.size()));
    // The zero says that no directory follows. The three values must be appended in this order,
    // because the offsets above were summed that way.
    tiff += le32(0) + packet + iim + resources;
    test::TempFolder folder;
    folder.write("t.tif", tiff);
    const auto block = IIMBlock::read(folder.file("t.tif"));
    ASSERT_TRUE(block);
    EXPECT_EQ(KeywordRules::reconciled({ QString(64, 'A') }, block), QStringList({ QString(70, 'A') }));

    // Without the resources there is no stored digest, so nothing is reconciled.
    QByteArray bare = tiff;
    // Byte 34 is the low byte of the third entry's tag. Changing it turns 0x8649 into 0x8610,
    // which moves no data and keeps the tags in ascending order.
    bare[8 + 2 + 2 * 12] = char(0x10); // tag 34377 becomes an unrelated tag
    folder.write("bare.tif", bare);
    const auto plain = IIMBlock::read(folder.file("bare.tif"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->storedDigest);
    EXPECT_EQ(KeywordRules::reconciled({ QString(64, 'A') }, plain), std::nullopt);
}

TEST(IIMBlockTest, SeventyLetterKeywordFromExifToolFile)
{
    const QString tool = test::findTool(QStringLiteral("exiftool"));
    // Unlike a skipped test, a missing exiftool is a failure here.
    ASSERT_FALSE(tool.isEmpty());
    test::TempFolder folder;
    const QString path = folder.file("k.jpg");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path));
    const QString a70(70, 'A');
    // The IIM keyword is cut to its 64-byte limit; the stale digest marks the
    // block as written by something that kept only the IIM keyword.
    ASSERT_EQ(QProcess::execute(tool,
                  { "-q", "-q", "-overwrite_original", "-XMP-dc:Subject=sea", "-XMP-dc:Subject=" + a70,
                      "-IPTC:Keywords=sea", "-IPTC:Keywords=" + a70,
                      "-Photoshop:IPTCDigest=00112233445566778899aabbccddeeff", path }),
        0);
    const auto block = IIMBlock::read(path);
    ASSERT_TRUE(block);
    // Confirms that the tool really shortened the keyword; without that the recovery below would
    // have nothing to restore.
    ASSERT_EQ(block->keywords, QStringList({ "sea", QString(64, 'A') }));
    EXPECT_EQ(KeywordRules::reconciled(block->keywords, block), QStringList({ "sea", a70 }));
}

TEST(KeywordRulesTest, TypedItemsAndCleanRead)
{
    // Typed text is split at line breaks only, so a comma stays inside its keyword. Blank lines
    // and the carriage return are trimmed away.
    EXPECT_EQ(KeywordRules::typedItems("red, green"), QStringList({ "red, green" }));
    EXPECT_EQ(KeywordRules::typedItems("  red \n\n green\r\n"), QStringList({ "red", "green" }));
    // Cleaning trims items and drops empty ones but keeps duplicates, even those that only become
    // equal after trimming.
    EXPECT_EQ(KeywordRules::cleanRead({ " a ", "", "a" }), QStringList({ "a", "a" }));
}

} // namespace
} // namespace vt
