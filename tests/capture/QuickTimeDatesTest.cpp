/*
 * Builds small movies byte by byte, reads them back through QuickTimeDates, and checks what comes
 * out for well-formed, odd and broken input. The helpers stack up: varint and pbField make
 * protobuf fields, djiSample nests them, djiMovie puts the result behind track tables, and
 * readBytes feeds finished bytes to the reader. GPMF and DJIProtobuf are also called directly. The
 * fixture tests write real files with ffmpeg and exiftool instead, then pass what was read on to
 * CaptureDates and VideoDetails.
 */
#include "capture/QuickTimeDates.h"

#include "MovieBoxes.h"
#include "capture/CaptureDates.h"
#include "capture/DJIProtobuf.h"
#include "capture/GPMF.h"
#include "library/VideoDetails.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace vt {
namespace {

using namespace vt::test;

// Prefix of user-data types such as "©day". It is a QChar so that boxType() turns it into the
// single byte A9; as UTF-8 it would take two bytes, and the type would be five bytes long instead
// of four.
const QString kCopyright = QString(QChar(0xA9));

// Two outcomes must be kept apart by callers: nullopt when no "moov" is found, and an empty Found
// when there is one with nothing usable in it. The byte count passed along stands for the file
// size.
std::optional<QuickTimeDates::Found> readBytes(const QByteArray& bytes)
{
    ReadAhead reader(bytes);
    return QuickTimeDates::read(reader, std::uint64_t(bytes.size()));
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Protobuf base-128 number: seven bits a byte, lowest group first, with the top bit set on each
// byte but the last. 300 becomes AC 02.
QByteArray varint(std::uint64_t v)
{
    QByteArray out;
    // The body runs before the test so that 0 still gives one byte, 00. Since v is shifted before
    // it is tested, the top bit tells whether anything is left after this group.
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        out += char(v ? (b | 0x80) : b);
    } while (v);
    return out;
}

// Length-delimited field (wire type 2): tag, length, bytes. Field 1 has the tag 0A, and field 10
// has 10 << 3 | 2 = 82, or 52 in hex.
QByteArray pbField(int number, const QByteArray& bytes)
{
    return varint(std::uint64_t(number) << 3 | 2) + varint(std::uint64_t(bytes.size())) + bytes;
}

// Nests the two texts three levels down: the protocol at path 1, 1, 1 and the model at 1, 1, 10. A
// reader gets to them only by stepping over a varint, a 4-byte field and an 8-byte field
// correctly, each by its own wire type.
QByteArray djiSample(const QByteArray& protocol, const QByteArray& model)
{
    // Some fields of other wire types before the wanted ones.
    const QByteArray inner = varint(2 << 3 | 0) + varint(300) + pbField(1, protocol) + varint(3 << 3 | 5)
        + QByteArray(4, 'x') + pbField(10, model);
    return pbField(1, varint(4 << 3 | 1) + QByteArray(8, 'y') + pbField(1, inner));
}

// A movie whose first track is a DJI metadata track with one sample in "mdat".
QByteArray djiMovie(const QByteArray& sample)
{
    const QByteArray head = ftyp();
    const QByteArray mdat = box("mdat", sample);
    // Chunk offsets count from the start of the file, so this is the 20 bytes of "ftyp" plus the
    // 8-byte "mdat" header: 28. Putting "mdat" before "moov" keeps the offset independent of the
    // size of "moov".
    const std::uint32_t offset = std::uint32_t(head.size() + 8);
    // One entry of 16 bytes: its size, the format "djmd" and 8 zero bytes. The entry size counts
    // its own 4 bytes, so it must change if the entry grows.
    const QByteArray stsd = box("stsd", be32(0) + be32(1) + be32(16) + "djmd" + QByteArray(8, '\0'));
    // After version and flags, the 0 means there is no common sample size, so the size is taken
    // from the table of one entry that follows.
    const QByteArray stsz = box("stsz", be32(0) + be32(0) + be32(1) + be32(std::uint32_t(sample.size())));
    const QByteArray stco = box("stco", be32(0) + be32(1) + be32(offset));
    const QByteArray trak = box("trak", box("mdia", box("minf", box("stbl", stsd + stsz + stco))));
    return head + mdat + box("moov", mvhd0(0, 0) + trak);
}

TEST(QuickTimeDatesTest, MoviesWithoutMoovOrHeader)
{
    EXPECT_EQ(readBytes(ftyp() + box("mdat", QByteArray(100, 'x'))), std::nullopt);
    EXPECT_EQ(readBytes(QByteArray()), std::nullopt);
    // A "moov" without "mvhd" still counts as a movie, so the result is present and equal to a
    // default one.
    const auto bare = readBytes(ftyp() + box("moov", box("free", QByteArray(4, '\0'))));
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, QuickTimeDates::Found());
    EXPECT_EQ(QuickTimeDates::read(QStringLiteral("/nonexistent/movie.mov")), std::nullopt);
}

TEST(QuickTimeDatesTest, MovieHeaderTimes)
{
    // Header times count seconds from 1904-01-01 UTC, which is 2082844800 seconds before the Unix
    // epoch. 3786912000 less that is 1704067200, the start of 2024. A time of 0 means not set and
    // must not turn into a date in 1904.
    const auto zero = readBytes(box("moov", mvhd0(0, 3786912000u)));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->created, std::nullopt);
    EXPECT_EQ(zero->modified, utc(2024, 1, 1, 0, 0, 0));

    // Version 1 stores 64-bit times, so the modification time starts at byte 12 of the body
    // instead of byte 8. The additions of 61 and 3600 seconds differ so that swapped fields would
    // show.
    const auto wide = readBytes(box("moov", mvhd1(3786912000ull + 61, 3786912000ull + 3600)));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->created, utc(2024, 1, 1, 0, 1, 1));
    EXPECT_EQ(wide->modified, utc(2024, 1, 1, 1, 0, 0));

    // Times past the year 9999 are damage, not dates.
    const auto far = readBytes(box("moov", mvhd1(255485145599ull, 255485145600ull)));
    // 255485145599 - 2082844800 = 253402300799, the last Unix second of the year 9999. Each time
    // is judged by itself: the one a second later is dropped and the other stays.
    ASSERT_TRUE(far);
    EXPECT_EQ(far->created, utc(9999, 12, 31, 23, 59, 59));
    EXPECT_EQ(far->modified, std::nullopt);

    // A header body of 11 bytes gives no dates; 12 bytes of a version-1 header give the creation only.
    const auto tiny
        = readBytes(box("moov", box("mvhd", QByteArray(4, '\0') + be32(3786912000u) + QByteArray(3, 0))));
    // The creation time is complete here, in bytes 4 to 7, so it is the length of the body that
    // rules it out. Twelve bytes are what both version-0 times need.
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->created, std::nullopt);
    const auto shortWide
        = readBytes(box("moov", box("mvhd", QByteArray(1, 1) + QByteArray(3, 0) + be64(3786912000ull))));
    // A version-1 body needs 4 + 8 = 12 bytes for the creation time and 20 for both.
    ASSERT_TRUE(shortWide);
    EXPECT_EQ(shortWide->created, utc(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(shortWide->modified, std::nullopt);
}

TEST(QuickTimeDatesTest, WideAndOpenEndedBoxes)
{
    // A 64-bit "moov" whose last child has size 0 and runs to the end of "moov".
    const QByteArray udta = box("udta", box(kCopyright + "mak", quickTimeText("Maker")));
    // Swaps the 8-byte header for one with size 0 and keeps the body. This works only for the last
    // child, as such a box takes up all that is left of its container.
    const QByteArray lastChild = be32(0) + "udta" + udta.mid(8);
    // box64 has a 16-byte header, so the children are found only if the reader skips 16 bytes and
    // not 8.
    const auto found = readBytes(ftyp() + box64("moov", mvhd0(3786912000u, 0) + lastChild));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->created, utc(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(found->userData.value("make"), QStringLiteral("Maker"));

    // A child running past its container ends that search: no header found.
    QByteArray overrun = mvhd0(3786912000u, 0);
    // The header box is 108 bytes long and now claims 109, one more than "moov" holds.
    overrun.replace(0, 4, be32(std::uint32_t(overrun.size() + 1)));
    const auto cut = readBytes(box("moov", overrun));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->created, std::nullopt);

    // A 64-bit size below 16 and a 32-bit size below 8 end the search.
    EXPECT_EQ(readBytes(be32(1) + "moov" + be64(15) + QByteArray(8, 0)), std::nullopt);
    // A valid "moov" follows the bad box, yet it is not found: the reader does not search for the
    // next box once a size is wrong.
    EXPECT_EQ(readBytes(be32(7) + "free" + box("moov", QByteArray())), std::nullopt);
}

TEST(QuickTimeDatesTest, MetadataKeys)
{
    // Covers which entries are kept: Apple keys and "encoder" are, an unknown key is not, and a
    // value whose type is not text is left out though its key is known.
    const QByteArray meta = metaBox({ { "com.apple.quicktime.make", "Maker Co" },
        { "com.apple.quicktime.creationdate", "2023-05-06T07:08:09+0200" },
        { "com.apple.quicktime.model", QByteArray(4, '\0'), 23 }, // a number: not read
        { "com.example.other", "ignored" }, { "encoder", "Lavf60" } });
    const QByteArray trackMeta = metaBox(
        { { "com.apple.quicktime.make", "Track Maker" }, { "com.android.model", "Phone 7" } }, false);
    // The track's "meta" has no version and flags, so both layouts are read here. The movie's make
    // wins over the track's, while the track's model fills a gap.
    const auto found = readBytes(box("moov", mvhd0(0, 0) + meta + box("trak", trackMeta)));
    ASSERT_TRUE(found);
    const QMap<QString, QString> expected { { "com.apple.quicktime.make", "Maker Co" },
        { "com.apple.quicktime.creationdate", "2023-05-06T07:08:09+0200" }, { "encoder", "Lavf60" },
        { "com.android.model", "Phone 7" } };
    EXPECT_EQ(found->keys, expected);
}

TEST(QuickTimeDatesTest, MalformedKeyListsGiveNoValues)
{
    const QByteArray good = metaBox({ { "com.apple.quicktime.make", "Maker" } });
    int budget = QuickTimeDates::headerBudget;
    // Looks up "meta" directly, with no "moov" around it. A missing "meta" gives an empty map too,
    // so the check on the intact box comes first to show that the lookup itself works.
    auto keysOf = [&](const QByteArray& metaBytes) {
        ReadAhead reader(metaBytes);
        const auto meta = QuickTimeDates::findBox("meta", reader, 0, std::uint64_t(metaBytes.size()), budget);
        return meta ? QuickTimeDates::readKeys(reader, *meta, budget) : QMap<QString, QString>();
    };
    EXPECT_EQ(keysOf(good).value("com.apple.quicktime.make"), QStringLiteral("Maker"));
    // A key name that is not UTF-8 leaves its number unnamed.
    QByteArray badName = good;
    badName.replace("com.apple", "\xff\xfe.apple");
    EXPECT_TRUE(keysOf(badName).isEmpty());
    // A value that is not UTF-8 is not read.
    QByteArray badValue = good;
    // The replacement is 5 bytes long like "Maker", so all box sizes stay right and only the text
    // is spoiled.
    badValue.replace("Maker", "Mak\xff\xfe");
    EXPECT_TRUE(keysOf(badValue).isEmpty());
    // No item list.
    EXPECT_TRUE(keysOf(box("meta", QByteArray(4, 0) + box("keys", be32(0) + be32(0)))).isEmpty());
}

TEST(QuickTimeDatesTest, UserDataTexts)
{
    EXPECT_EQ(QuickTimeDates::userDataText(quickTimeText("2023-05-06T07:08:09+0200")),
        QStringLiteral("2023-05-06T07:08:09+0200"));
    // Text without the length and language prefix is accepted too, with blanks and the closing NUL
    // trimmed. The explicit 13 is needed to keep that NUL in the array.
    EXPECT_EQ(QuickTimeDates::userDataText(QByteArray("  Plain text\0", 13)), QStringLiteral("Plain text"));
    // A prefix with length 0 and no text gives no value, not an empty string.
    EXPECT_EQ(QuickTimeDates::userDataText(QByteArray("\0\0\0\0", 4)), std::nullopt);
    EXPECT_EQ(QuickTimeDates::userDataText(QByteArray("\xff\xfe\xfd")), std::nullopt);
    EXPECT_EQ(QuickTimeDates::userDataText(QByteArray()), std::nullopt);

    const QByteArray udta = box("udta",
        box(kCopyright + "day", quickTimeText("2023-05-06T07:08:09+0200")) + box("modl", "Second")
            + box(kCopyright + "mod", quickTimeText("First")) + box("FIRM", "HD9.01.01.60.00")
            + box(kCopyright + "swr", quickTimeText("Lavf59.27.100"))
            + box(kCopyright + "xyz", quickTimeText("+48.8584+002.2945+035.000/"))
            + box("manu", QByteArray()));
    const auto found = readBytes(box("moov", udta));
    ASSERT_TRUE(found);
    const QMap<QString, QString> expected { { "date", "2023-05-06T07:08:09+0200" }, { "model", "First" },
        { "firmware", "HD9.01.01.60.00" }, { "software", "Lavf59.27.100" },
        { "location", "+48.8584+002.2945+035.000/" } };
    // "modl" stands before "©mod" in the file, yet "First" is kept, so the choice does not go by
    // file order. The empty "manu" adds no "make" entry.
    EXPECT_EQ(found->userData, expected);
    EXPECT_FALSE(found->goProSettings);
}

// One GPMF item: a 4-byte key, type, element size, big-endian repeat count, payload. Type 0 marks
// a payload made of further items. Size times repeat must give the payload length without padding.
QByteArray gpmfItem(
    const QByteArray& key, char type, std::uint8_t size, std::uint16_t repeat, const QByteArray& payload)
{
    QByteArray item = key + QByteArray(1, type) + QByteArray(1, char(size)) + be16(repeat) + payload;
    // Items start on 4-byte boundaries, but the padding is not counted in the header: "HERO9
    // Black" is stated as 11 bytes, while its item takes 8 + 11 + 1 = 20.
    while (item.size() % 4)
        item += '\0';
    return item;
}

TEST(QuickTimeDatesTest, GoProStreamsAndSamsungModels)
{
    const QByteArray minf = gpmfItem("MINF", 'c', 1, 11, "HERO9 Black");
    // The "FIRM" item is 12 bytes with its padding, given as 4 × 3. MINF lies in the second
    // container, so the search must go on after the first one ends without a match.
    const QByteArray stream = gpmfItem("DEVC", 0, 4, 3, gpmfItem("FIRM", 'c', 1, 3, "abc"))
        + gpmfItem("STRM", 0, 1, quint16(minf.size()), minf);
    EXPECT_EQ(GPMF::text("MINF", stream), QStringLiteral("HERO9 Black"));
    EXPECT_EQ(GPMF::text("NONE", stream), std::nullopt);
    // A payload running past its level, and nesting deeper than eight levels, give nothing.
    EXPECT_EQ(GPMF::text("MINF", gpmfItem("MINF", 'c', 1, 200, "short")), std::nullopt);
    // Eight wrappers put MINF on the ninth level, one too deep. Cutting off the outermost 8-byte
    // header leaves it on the eighth, where it is found.
    QByteArray deep = minf;
    for (int i = 0; i < 8; ++i)
        deep = gpmfItem("NEST", 0, 1, quint16(deep.size()), deep);
    EXPECT_EQ(GPMF::text("MINF", deep), std::nullopt);
    EXPECT_EQ(GPMF::text("MINF", deep.mid(8)), QStringLiteral("HERO9 Black"));

    const auto goPro = readBytes(box("moov", box("udta", box("GPMF", stream))));
    ASSERT_TRUE(goPro);
    EXPECT_TRUE(goPro->goProSettings);
    EXPECT_EQ(goPro->userData.value("model"), QStringLiteral("HERO9 Black"));

    const QByteArray smta = box("smta", be32(0) + box("mdln", "SM-G991B"));
    // With both sources present the "mdln" text is the model, not the one in the GPMF stream.
    const auto samsung = readBytes(box("moov", box("udta", smta + box("GPMF", stream))));
    ASSERT_TRUE(samsung);
    EXPECT_EQ(samsung->userData.value("model"), QStringLiteral("SM-G991B"));
}

// The "GPMF" box takes 9 bytes and the "©mak" header 8, hence the 17: 9 + 8 + (1048576 - 17) is
// exactly 1 MiB.
TEST(QuickTimeDatesTest, BodiesOverOneMebibyteAreNotRead)
{
    // A "udta" body of exactly 1 MiB is read; one byte more is not.
    const auto atLimit = readBytes(
        box("moov", box("udta", box("GPMF", "x") + box(kCopyright + "mak", QByteArray(1048576 - 17, 'a')))));
    ASSERT_TRUE(atLimit);
    EXPECT_TRUE(atLimit->goProSettings);
    EXPECT_EQ(atLimit->userData.value("make").size(), 1048576 - 17);

    const auto overLimit = readBytes(
        box("moov", box("udta", box("GPMF", "x") + box(kCopyright + "mak", QByteArray(1048576 - 16, 'a')))));
    // An oversized body is passed over as a whole, so even the small "GPMF" box at its start goes
    // unnoticed. The movie itself still counts as found.
    ASSERT_TRUE(overLimit);
    EXPECT_TRUE(overLimit->userData.isEmpty());
    EXPECT_FALSE(overLimit->goProSettings);
}

TEST(QuickTimeDatesTest, DroneModels)
{
    // The model is accepted only along with a known protocol name, including its ".proto" ending.
    // Outer blanks are trimmed, but a control character inside or a blank text gives nothing.
    EXPECT_EQ(DJIProtobuf::model(djiSample("dvtm_wm260.proto", "Model X")), QStringLiteral("Model X"));
    EXPECT_EQ(DJIProtobuf::model(djiSample("dvtm_wm260.proto", " Model X\n")), QStringLiteral("Model X"));
    EXPECT_EQ(DJIProtobuf::model(djiSample("dvtm_other.proto", "Model X")), std::nullopt);
    EXPECT_EQ(DJIProtobuf::model(djiSample("dvtm_wm260", "Model X")), std::nullopt);
    EXPECT_EQ(DJIProtobuf::model(djiSample("dvtm_wm260.proto", "Model\x01X")), std::nullopt);
    EXPECT_EQ(DJIProtobuf::model(djiSample("dvtm_wm260.proto", "  ")), std::nullopt);
    // With three bytes gone, the length of the outermost field runs past the end of the data.
    EXPECT_EQ(DJIProtobuf::model(djiSample("dvtm_wm260.proto", "Model X").chopped(3)), std::nullopt);
    // A 64-bit number takes at most ten varint bytes; here the tenth still announces another.
    EXPECT_EQ(
        DJIProtobuf::field(1, QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11)), std::nullopt);

    // Goes the whole way: the track tables lead to the sample in "mdat", and its model reaches the
    // details because neither keys nor user data name one.
    const auto found = readBytes(djiMovie(djiSample("dvtm_Mini4_Pro.proto", "DJI Mini 4 Pro")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->djiModel, QStringLiteral("DJI Mini 4 Pro"));
    EXPECT_EQ(VideoDetails::from(found->keys, found->userData, found->djiModel).model,
        QStringLiteral("DJI Mini 4 Pro"));
}

TEST(QuickTimeDatesTest, TheHeaderBudgetBoundsTheWork)
{
    // Pins the budget from both sides without its value: 5000 boxes ahead of "moov" must exhaust
    // it, 4000 must not. An empty box is just its 8-byte header, hence 4000 * 8.
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += box("free", QByteArray());
    EXPECT_EQ(readBytes(many + box("moov", mvhd0(1, 1))), std::nullopt);
    EXPECT_TRUE(readBytes(many.left(4000 * 8) + box("moov", mvhd0(1, 1))));
}

// Every cut of a rich movie reads without failing and without reading past the end.
TEST(QuickTimeDatesTest, TruncatedAndDamagedFiles)
{
    const QByteArray whole = djiMovie(djiSample("dvtm_wm260.proto", "Model X")).chopped(0);
    QByteArray full = whole;
    full.chop(0);
    const QByteArray rich = ftyp()
        + box("moov",
            mvhd0(3786912000u, 3786912000u) + metaBox({ { "com.apple.quicktime.make", "Maker" } })
                + box("udta",
                    box(kCopyright + "day", quickTimeText("2023-05-06T07:08:09Z")) + box("GPMF", "GPMF"))
                + box("trak", metaBox({ { "com.android.model", "P" } })));
    // The two files cover different paths: the first has track tables pointing into "mdat", the
    // second has keys, user data and a track's "meta".
    const QByteArray files[] = { whole, rich };
    for (const QByteArray& file : files) {
        const auto complete = readBytes(file);
        ASSERT_TRUE(complete);
        for (qsizetype n = 0; n < file.size(); ++n) {
            // A detached copy of exactly n bytes: reading past it would be caught by the sanitizers.
            const QByteArray cut(file.constData(), n);
            const auto partial = readBytes(cut);
            if (partial) {
                EXPECT_TRUE(partial->keys.size() <= complete->keys.size());
            }
            // Flip one byte as well.
            QByteArray damaged = file;
            // XOR with a nonzero value changes the byte at every position. The result is not
            // checked, since a changed byte may still leave a readable movie; the point is that
            // reading ends without a crash.
            damaged[n] = char(damaged[n] ^ 0x5A);
            (void)readBytes(damaged);
        }
    }
}

// Movies made by ffmpeg and tagged by exiftool.
class QuickTimeFilesTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so the tests can rely on both paths
    // being set.
    void SetUp() override
    {
        ffmpeg = findTool(QStringLiteral("ffmpeg"));
        exiftool = findTool(QStringLiteral("exiftool"));
        if (ffmpeg.isEmpty() || exiftool.isEmpty())
            GTEST_SKIP() << "ffmpeg and exiftool are needed";
    }

    // Returns true only for a normal exit with code 0. UTC is forced so that times given without a
    // zone do not depend on the machine's setting.
    bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // Also false when the program could not be started. After a timeout, the destructor of
        // process kills what is still running.
        if (!process.waitForFinished(60000))
            return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // Makes a 0.2-second movie, its container chosen by the name's extension, and tags it in
    // place. Returns an empty string if either tool fails, so each test checks the path before
    // reading.
    QString movie(const QString& name, const QStringList& tags)
    {
        const QString path = folder.file(name);
        if (!run(ffmpeg,
                { "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x48:d=0.2", "-c:v",
                    "mpeg4", path }))
            return QString();
        if (!tags.isEmpty()
            && !run(exiftool, QStringList { "-q", "-overwrite_original" } + tags + QStringList { path }))
            return QString();
        return path;
    }

    // gtest makes a new fixture object for each test, so every test has its own folder member.
    TempFolder folder;
    QString ffmpeg;
    QString exiftool;
};

TEST_F(QuickTimeFilesTest, PhoneMovieWithKeys)
{
    // The header time 05:08:09 UTC and the key's 07:08:09+02:00 are the same instant, written
    // differently.
    const QString path = movie(QStringLiteral("phone.mov"),
        { "-QuickTime:CreateDate=2023:05:06 05:08:09", "-Keys:CreationDate=2023:05:06 07:08:09+02:00",
            "-Keys:Make=Maker Co", "-Keys:Model=Cam 1", "-Keys:GPSCoordinates=37.3349, -122.009, 30" });
    ASSERT_FALSE(path.isEmpty());
    const auto found = QuickTimeDates::read(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->created, utc(2023, 5, 6, 5, 8, 9));
    EXPECT_EQ(found->modified, std::nullopt);

    // The key wins over the header: the clock keeps the local time as written and the offset
    // stands apart, reformatted with a colon. The raw map keeps the +0200 spelling.
    const CaptureDates dates = CaptureDates::video(*found, found->userData.value("date"));
    EXPECT_EQ(dates.clock, QStringLiteral("2023:05:06 07:08:09"));
    EXPECT_EQ(dates.offset, QStringLiteral("+02:00"));
    EXPECT_EQ(dates.source, QStringLiteral("iPhone creationdate"));
    EXPECT_EQ(dates.raw.value("QuickTime:CreateDate"), QStringLiteral("2023-05-06T05:08:09Z"));
    EXPECT_EQ(
        dates.raw.value("Keys:com.apple.quicktime.creationdate"), QStringLiteral("2023-05-06T07:08:09+0200"));

    const VideoDetails::Found details = VideoDetails::from(found->keys, found->userData, found->djiModel);
    EXPECT_EQ(details.make, QStringLiteral("Maker Co"));
    EXPECT_EQ(details.model, QStringLiteral("Cam 1"));
    ASSERT_TRUE(details.latitude && details.longitude);
    EXPECT_NEAR(*details.latitude, 37.3349, 1e-9);
    EXPECT_NEAR(*details.longitude, -122.009, 1e-9);
    EXPECT_EQ(details.altitude, 30.0);
    // ffmpeg names itself in the user data.
    EXPECT_TRUE(details.software && details.software->startsWith("Lavf"));
}

TEST_F(QuickTimeFilesTest, CameraMovieWithUserData)
{
    const QString path = movie(QStringLiteral("camera.mp4"),
        { "-QuickTime:CreateDate=2022:01:02 03:04:05", "-UserData:Make=Other", "-UserData:Model=Mod X",
            "-UserData:GPSCoordinates=48.8584, 2.2945, 35" });
    ASSERT_FALSE(path.isEmpty());
    const auto found = QuickTimeDates::read(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userData.value("make"), QStringLiteral("Other"));
    EXPECT_EQ(found->userData.value("model"), QStringLiteral("Mod X"));

    // No date was written to the user data, so the header's creation time is used. It says nothing
    // about the local zone, which is why the clock is marked as UTC and the offset stays empty.
    const CaptureDates dates = CaptureDates::video(*found, found->userData.value("date"));
    EXPECT_EQ(dates.clock, QStringLiteral("2022:01:02 03:04:05"));
    EXPECT_EQ(dates.source, QStringLiteral("QuickTime CreateDate (UTC)"));
    EXPECT_TRUE(dates.clockIsUTC);
    EXPECT_EQ(dates.offset, std::nullopt);

    const VideoDetails::Found details = VideoDetails::from(found->keys, found->userData, found->djiModel);
    EXPECT_EQ(details.make, QStringLiteral("Other"));
    EXPECT_EQ(details.model, QStringLiteral("Mod X"));
    ASSERT_TRUE(details.latitude && details.longitude && details.altitude);
    EXPECT_NEAR(*details.latitude, 48.8584, 1e-9);
    EXPECT_NEAR(*details.longitude, 2.2945, 1e-9);
    EXPECT_NEAR(*details.altitude, 35, 1e-9);
}

TEST_F(QuickTimeFilesTest, UserDataDateInUTC)
{
    // The two dates are over a year apart, so the clock shows which one was chosen: the user
    // data's goes before the header's.
    const QString path = movie(QStringLiteral("dated.mov"),
        { "-QuickTime:CreateDate=2022:01:02 03:04:05", "-UserData:ContentCreateDate=2023:05:06 05:08:09Z" });
    ASSERT_FALSE(path.isEmpty());
    const auto found = QuickTimeDates::read(path);
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->userData.contains("date"));
    const CaptureDates dates = CaptureDates::video(*found, found->userData.value("date"));
    EXPECT_EQ(dates.raw.value("UserData:CreationDate"), found->userData.value("date"));
    EXPECT_EQ(dates.clock, QStringLiteral("2023:05:06 05:08:09"));
    EXPECT_EQ(found->userData.value("date"), QStringLiteral("2023-05-06T05:08:09Z"));
    EXPECT_EQ(dates.source, QStringLiteral("UserData date (UTC)"));
    EXPECT_TRUE(dates.clockIsUTC);
}

TEST_F(QuickTimeFilesTest, UntaggedMovieHasHeaderTimeOnly)
{
    // With no tags exiftool is not run, so the file is just as ffmpeg wrote it.
    const QString path = movie(QStringLiteral("plain.mp4"), {});
    ASSERT_FALSE(path.isEmpty());
    const auto found = QuickTimeDates::read(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->created, std::nullopt); // ffmpeg writes 0 without a creation time
    // Both outcomes are allowed, as it is up to ffmpeg whether it stores its name as a key. The
    // raw dates must not list that key in either case.
    EXPECT_TRUE(found->keys.contains("encoder") || found->keys.isEmpty());
    const CaptureDates dates = CaptureDates::video(*found, std::nullopt);
    EXPECT_EQ(dates.clock, std::nullopt);
    EXPECT_FALSE(dates.raw.contains("Keys:encoder"));
}

} // namespace
} // namespace vt
