/*
 * Pins down how a format is told from a file's leading bytes and how the resulting code is
 * remembered for a path. Small builders make byte strings with exact offsets, and tables of cases
 * pass them to identify, which answers with a short code or with nothing. Many cases sit on either
 * side of a limit, such as one byte too few or a brand just outside its box. A later test runs
 * identification on files, where the first 512 bytes count, and the last one covers remember and
 * known, whose store lasts beyond a single call.
 */
#include "metadata/ContentType.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vt;

namespace {

// A literal with its embedded zero bytes.
template <size_t N> QByteArray b(const char (&text)[N])
{
    // N counts the literal's terminating zero, so N - 1 bytes are kept. Building from the bare
    // pointer would stop at the first zero instead: "RIFF\x10\0\0\0" would shrink from 8 bytes to
    // 5.
    return QByteArray(text, N - 1);
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// A file-type box of the given size field, major brand and compatible brands,
// followed by `tail`.
QByteArray ftyp(quint32 size, const char* major, std::initializer_list<const char*> compatible,
    const QByteArray& tail = {})
{
    // The size takes four big-endian bytes, then comes ftyp, the major brand at byte 8, four zero
    // bytes of minor version at 12, and the compatible brands from byte 16 on. So a size of 16 has
    // no room for a compatible brand, 20 holds one and 24 holds two.
    QByteArray box;
    // The size is written as given, not computed from the contents, which lets a case claim more
    // or less than it holds. Brands must be four characters long, trailing spaces included, since
    // four bytes are copied from each.
    box.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    box.append("ftyp").append(major, 4).append(QByteArray(4, '\0'));
    for (const char* brand : compatible)
        box.append(brand, 4);
    return box + tail;
}

QByteArray padded(QByteArray bytes, qsizetype size, char fill = 'x')
{
    // Only ever lengthens: input already at or past the size comes back as it is.
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), fill));
    return bytes;
}

QByteArray withByte(QByteArray bytes, qsizetype at, char value)
{
    // Changes a by-value copy, so the shared ts, m2ts and ogg bytes can be reused from case to
    // case. The index must lie within the array.
    bytes[at] = value;
    return bytes;
}

struct Case {
    const char* what;
    QByteArray head;
    // Holds nothing when identify has to answer that it does not recognise the bytes.
    std::optional<QString> code;
};

std::optional<QString> none = std::nullopt;

QString c(const char* code)
{
    return QString::fromLatin1(code);
}

} // namespace

TEST(ContentTypeTest, IdentifiesLeadingBytes)
{
    // These are the eight bytes ahead of the form type, so the text a case appends puts WEBP, WAVE
    // or another form at bytes 8 to 11.
    const QByteArray riff = b("RIFF\x10\0\0\0");
    const QByteArray bmpHeader = QByteArray("BM") + QByteArray(12, '\0');
    // The bitmap file header takes 14 bytes, so headerSize lands on byte 14 as the low byte of a
    // little-endian 32-bit field. bmp(40) gives 28 00 00 00 there and counts as a bitmap, while
    // bmp(20) does not.
    auto bmp = [&](quint8 headerSize) {
        return padded(bmpHeader + char(headerSize) + QByteArray(3, '\0'), 40, '\0');
    };
    // Transport stream packets are 188 bytes long and begin with the sync byte G. The second sync
    // sits at index 188, so 189 bytes are the fewest that can show it.
    const QByteArray ts(189, '\0');
    // Here a packet is 192 bytes with four bytes ahead of its sync, which puts the syncs at 4 and
    // 4 + 192 = 196, the last index of 197 bytes.
    const QByteArray m2ts(197, '\0');
    // An Ogg page header with a one-entry segment table is 28 bytes long, so text appended to this
    // starts where the first packet does.
    const QByteArray ogg = padded("OggS", 28, '\0');
    // Matroska and WebM share this signature; the text webm within the first 64 bytes is what
    // tells them apart. Padding to 64 puts webm at byte 64, one past the last byte searched, and
    // the answer is mkv.
    const QByteArray ebml = hex("1a45dfa3");

    // The FORM strings with a form type are split after \x20 because a hex escape takes in every
    // hex digit that follows it: \x20AIFF would be read as \x20A and then IFF.
    const std::vector<Case> cases {
        { "three bytes of JPEG", hex("ffd8ff"), none },
        { "four bytes of JPEG", hex("ffd8ffe0"), c("jpg") },
        { "empty", QByteArray(), none },
        { "PNG", hex("89504e470d0a1a0a0000000d"), c("png") },
        { "PNG signature cut short", hex("89504e470d0a"), none },
        { "GIF87a", "GIF87a", c("gif") },
        { "GIF89a", "GIF89a\x01\x00", c("gif") },
        { "PSD", b("8BPS\0\x01"), c("psd") },
        { "JPEG 2000", hex("0000000c6a5020200d0a870a"), c("jp2") },
        { "JPEG XL box", hex("0000000c4a584c200d0a870a"), c("jxl") },
        { "JPEG XL codestream", hex("ff0a00000000"), c("jxl") },
        { "OpenEXR", hex("762f3101020000"), c("exr") },
        { "Radiance", "#?RADIANCE\n", c("hdr") },
        { "RGBE", "#?RGBE\n", c("hdr") },
        { "icns", b("icns\0\0\x10\0"), c("icns") },
        { "bitmap header 40", bmp(40), c("bmp") },
        { "bitmap header 124", bmp(124), c("bmp") },
        { "bitmap header 20 is no bitmap", bmp(20), none },
        { "BM too short for its header size", b("BM\0\0\0\0\0\0"), none },
        { "CR2", hex("49492a00100000004352020000"), c("cr2") },
        { "plain TIFF", hex("49492a000800000000000000"), none },
        { "big-endian TIFF (NEF, PEF)", hex("4d4d002a0000000800000000"), none },
        { "TIFF with CR at 8 but big-endian", QByteArray(hex("4d4d002a00000008")) + "CR", none },
        { "ORF IIRO", b("IIRO\x08\0\0\0"), c("orf") },
        { "ORF IIRS", b("IIRS\x08\0\0\0"), c("orf") },
        { "ORF MMOR", b("MMOR\0\0\0\x08"), c("orf") },
        { "RW2", hex("4949550018000000"), c("rw2") },
        { "RAF", "FUJIFILMCCD-RAW 0201", c("raf") },
        { "RAF name cut short", "FUJIFILMCCD-RA", none },
        { "WebP", riff + "WEBPVP8 ", c("webp") },
        { "AVI", riff + "AVI LIST", c("avi") },
        { "WAVE", riff + "WAVEfmt ", c("wav") },
        { "other RIFF form", riff + "ACON", none },
        { "RIFF shorter than 12 bytes goes on", b("RIFF\0\0\0"), none },
        { "QuickTime moov", hex("0000006c") + "moov", c("mov") },
        { "QuickTime mdat", hex("00000008") + "mdat", c("mov") },
        { "QuickTime wide", hex("00000008") + "wide", c("mov") },
        { "QuickTime free", hex("00000008") + "free", c("mov") },
        { "QuickTime skip", hex("00000008") + "skip", c("mov") },
        { "QuickTime pnot", hex("00000014") + "pnot", c("mov") },
        { "Matroska", padded(ebml + "\x42\x82\x88matroska", 80), c("mkv") },
        { "WebM in the first 64 bytes", padded(ebml + "\x42\x82\x84webm", 80), c("webm") },
        { "WebM beyond the first 64 bytes", padded(ebml, 64) + "webm", c("mkv") },
        { "WebM with invalid UTF-8 before it", ebml + "\xff\xfe\x42\x82\x84webm", c("webm") },
        { "MPEG program stream", hex("000001ba4400"), c("mpg") },
        { "MPEG sequence header", hex("000001b31400"), c("mpg") },
        { "transport stream", withByte(withByte(ts, 0, 'G'), 188, 'G'), c("mts") },
        { "transport stream missing its second sync", withByte(ts, 0, 'G'), none },
        { "188 bytes are too few for a second packet", withByte(QByteArray(188, '\0'), 0, 'G'), none },
        { "M2TS", withByte(withByte(m2ts, 4, 'G'), 196, 'G'), c("m2ts") },
        { "PDF", "%PDF-1.7\n", c("pdf") },
        { "PostScript", "%!PS-Adobe-3.0 EPSF-3.0", c("eps") },
        { "binary EPS", hex("c5d0d3c61e000000"), c("eps") },
        { "MP3 with ID3", b("ID3\x04\0\0"), c("mp3") },
        { "FLAC", b("fLaC\0\0\0\x22"), c("flac") },
        { "Ogg Opus", withByte(ogg, 27, '\x13') + "OpusHead", c("opus") },
        { "Ogg Vorbis", ogg + "\x01vorbis", c("ogg") },
        { "AIFF",
            b("FORM\0\0\0\x20"
              "AIFFCOMM"),
            c("aiff") },
        { "AIFF-C",
            b("FORM\0\0\0\x20"
              "AIFCFVER"),
            c("aiff") },
        { "other IFF form",
            b("FORM\0\0\0\x20"
              "ILBMBMHD"),
            none },
        { "FORM shorter than 12 bytes goes on", b("FORM\0\0\0"), none },
        { "CAF", b("caff\0\x01\0\0"), c("caf") },
        { "plain text", "hello, world\n", none },
    };
    for (const Case& test : cases)
        EXPECT_EQ(ContentType::identify(test.head), test.code) << test.what;
}

// The major brand decides first. In these cases the compatible brands change the answer for mif1
// alone, which becomes avif when avif is among them and heic otherwise. An unknown major brand
// gives nothing even when isom and mp42 follow it.
TEST(ContentTypeTest, IdentifiesIsoBaseMediaBrands)
{
    // The search for brands ends at the box size or the end of the data, whichever comes first.
    // With size 20, an avif at bytes 20 to 23 is outside the box. With size 4096, the 24 bytes
    // present are searched and avif is found. A trailing "av" is two bytes short of a brand and is
    // passed over.
    const std::vector<Case> cases {
        { "CR3", ftyp(24, "crx ", { "crx ", "isom" }), c("cr3") },
        { "QuickTime", ftyp(20, "qt  ", { "qt  " }), c("mov") },
        { "AVIF", ftyp(20, "avif", { "mif1" }), c("avif") },
        { "AVIF sequence", ftyp(20, "avis", { "msf1" }), c("avif") },
        { "mif1 with avif", ftyp(24, "mif1", { "mif1", "avif" }), c("avif") },
        { "mif1 without avif", ftyp(24, "mif1", { "mif1", "heic" }), c("heic") },
        { "HEIC", ftyp(24, "heic", { "mif1", "heic" }), c("heic") },
        { "heix", ftyp(16, "heix", {}), c("heic") },
        { "heim", ftyp(16, "heim", {}), c("heic") },
        { "heis", ftyp(16, "heis", {}), c("heic") },
        { "hevc", ftyp(16, "hevc", {}), c("heic") },
        { "hevx", ftyp(16, "hevx", {}), c("heic") },
        { "msf1", ftyp(16, "msf1", {}), c("heic") },
        { "M4A", ftyp(20, "M4A ", { "isom" }), c("m4a") },
        { "M4B", ftyp(20, "M4B ", { "isom" }), c("m4a") },
        { "M4V", ftyp(20, "M4V ", { "isom" }), c("m4v") },
        { "M4VH", ftyp(16, "M4VH", {}), c("m4v") },
        { "M4VP", ftyp(16, "M4VP", {}), c("m4v") },
        { "3g2a", ftyp(16, "3g2a", {}), c("3g2") },
        { "3gp4", ftyp(16, "3gp4", {}), c("3gp") },
        { "3ge6", ftyp(16, "3ge6", {}), c("3gp") },
        { "3gg6", ftyp(16, "3gg6", {}), c("3gp") },
        { "isom", ftyp(20, "isom", { "isom" }), c("mp4") },
        { "iso2", ftyp(16, "iso2", {}), c("mp4") },
        { "iso6", ftyp(16, "iso6", {}), c("mp4") },
        { "mp41", ftyp(16, "mp41", {}), c("mp4") },
        { "mp42", ftyp(20, "mp42", { "isom" }), c("mp4") },
        { "avc1", ftyp(16, "avc1", {}), c("mp4") },
        { "dash", ftyp(16, "dash", {}), c("mp4") },
        { "MSNV", ftyp(16, "MSNV", {}), c("mp4") },
        { "NDAS", ftyp(16, "NDAS", {}), c("mp4") },
        { "XAVC", ftyp(16, "XAVC", {}), c("mp4") },
        { "f4v", ftyp(16, "f4v ", {}), c("mp4") },
        { "mmp4", ftyp(16, "mmp4", {}), c("mp4") },
        { "unknown major brand", ftyp(24, "abcd", { "isom", "mp42" }), none },
        { "unknown brand stops the tests", ftyp(16, "jp2 ", {}), none },
        // A size field of 16 holds the major brand only, whatever follows.
        { "size 16 ignores a following avif", ftyp(16, "mif1", { "avif" }), c("heic") },
        { "size 0 ignores compatible brands", ftyp(0, "mif1", { "avif" }), c("heic") },
        { "size 1 ignores compatible brands", ftyp(1, "mif1", { "avif" }), c("heic") },
        // Brands past the box size or the data are not read.
        { "brand outside the box", ftyp(20, "mif1", { "mif1", "avif" }), c("heic") },
        { "box larger than the data", ftyp(4096, "mif1", { "miaf", "avif" }), c("avif") },
        { "brand cut by the end of the data", ftyp(28, "mif1", { "miaf" }, "av"), c("heic") },
        { "ftyp needs 12 bytes", hex("00000014") + "ftypmi", none },
    };
    for (const Case& test : cases)
        EXPECT_EQ(ContentType::identify(test.head), test.code) << test.what;
}

TEST(ContentTypeTest, IdentifiesFilesByTheirFirst512Bytes)
{
    test::TempFolder folder;
    // The name has no extension, so the answer jpg has to come from the bytes.
    ASSERT_TRUE(folder.write("jpeg", hex("ffd8ffe000104a464946") + QByteArray(2000, 'x')));
    EXPECT_EQ(ContentType::identify(folder.file("jpeg")), c("jpg"));

    // A brand beyond byte 512 is never seen, though the box reaches it.
    QByteArray late(600, '\0');
    // 600 is 0x0258, so bytes 2 and 3 become 02 and 58 while the two higher bytes of the size stay
    // zero.
    late[2] = char(600 >> 8);
    late[3] = char(600 & 0xFF);
    // Both replacements swap equal lengths, so the array stays at 600 bytes. Byte 512 is a proper
    // brand position, as 16 + 4 * 124 = 512, so alignment is not what hides avif.
    late.replace(4, 8, "ftypmif1");
    late.replace(512, 4, "avif");
    ASSERT_TRUE(folder.write("late", late));
    EXPECT_EQ(ContentType::identify(folder.file("late")), c("heic"));
    // Passed directly, the same bytes are searched past 512, so that limit belongs to reading from
    // a path and not to the brand search.
    EXPECT_EQ(ContentType::identify(late), c("avif"));

    EXPECT_EQ(ContentType::identify(folder.file("missing")), none);
    ASSERT_TRUE(folder.write("empty", {}));
    EXPECT_EQ(ContentType::identify(folder.file("empty")), none);
    // A folder opens but cannot be read: no bytes, no code.
    EXPECT_EQ(ContentType::identify(folder.path()), none);
    // A pipe without a writer is not waited on.
    ASSERT_EQ(::mkfifo(folder.file("pipe").toLocal8Bit().constData(), 0600), 0);
    // An ordinary open of a pipe for reading blocks until a writer appears, so an identify that
    // opened it that way would hang here rather than fail.
    EXPECT_EQ(ContentType::identify(folder.file("pipe")), none);
    // Identifying does not remember.
    EXPECT_EQ(ContentType::known(folder.file("jpeg")), none);
}

TEST(ContentTypeTest, RemembersCodesOfExtensionlessPathsOnly)
{
    // remember and known are given no store, so what they keep is shared by all callers. The new
    // temporary folder gives a path that has no code yet, which the first check relies on.
    test::TempFolder folder;
    const QString clip = folder.file("clip");
    EXPECT_EQ(ContentType::known(clip), none);
    ContentType::remember(clip, c("mp4"));
    EXPECT_EQ(ContentType::known(clip), c("mp4"));
    ContentType::remember(clip, c("mov"));
    EXPECT_EQ(ContentType::known(clip), c("mov"));
    // A null code is ignored and leaves mov in place, so it cannot be used to forget a path.
    ContentType::remember(clip, QString());
    EXPECT_EQ(ContentType::known(clip), c("mov"));

    const QString named = folder.file("clip.bin");
    // For a path with an extension, known answers nothing even straight after remember.
    ContentType::remember(named, c("mov"));
    EXPECT_EQ(ContentType::known(named), none);

    // The path text is the key as given, not its canonical form.
    EXPECT_EQ(ContentType::known(folder.path() + "/./clip"), none);
}
