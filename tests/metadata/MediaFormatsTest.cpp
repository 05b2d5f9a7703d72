/*
 * Pins down the extension tables and lookups that decide what counts as a photo, video, document
 * and so on. The fixed tables are compared with literal lists, then checked for overlaps and for
 * the way the RAW and image sets are built from them. Later tests go from a path to its extension,
 * from there to a kind and an add group, and finally to the yes or no of addable(). Files without
 * an extension take two routes: a code stored through ContentType::remember(), which has to be
 * stored before the lookup, or the first bytes of the file, which addable() reads without storing
 * anything.
 */
#include "metadata/MediaFormats.h"
#include "metadata/ContentType.h"
#include "metadata/MediaKind.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vt;
using MediaFormats::AddGroup;
using MediaFormats::Extensions;

namespace {

// Collects the names into a set, so a name listed twice counts once and order plays no part in the
// comparisons.
Extensions set(std::initializer_list<const char*> names)
{
    Extensions result;
    for (const char* name : names)
        result.insert(QString::fromLatin1(name));
    return result;
}

} // namespace

TEST(MediaFormatsTest, FixedSetsHoldExactlyTheirMembers)
{
    struct Row {
        const char* name;
        // Held by reference: the row doesn't copy the table under test, so that table has to
        // outlive the rows.
        const Extensions& actual;
        Extensions expected;
    };
    const std::vector<Row> rows {
        { "knownRaw", MediaFormats::knownRawExtensions(),
            set({ "cr2", "cr3", "nef", "arw", "raf", "orf", "rw2", "pef", "dng" }) },
        { "neverRaw", MediaFormats::neverRaw(),
            set({ "tif", "tiff", "jpg", "jpeg", "png", "heic", "heif" }) },
        { "otherStill", MediaFormats::otherStillExtensions(),
            set({ "jpg", "jpeg", "png", "heic", "gif", "tiff", "tif", "heif", "hif", "webp", "psd", "bmp",
                "jp2", "j2k", "jpf", "jpx", "avif", "tga", "ico", "icns", "exr", "hdr", "svg", "jxl" }) },
        { "checkedVideo", MediaFormats::checkedVideoExtensions(),
            set({ "mts", "m2ts", "mpg", "mpeg", "vob", "dv", "avi", "mkv", "webm", "wmv", "flv" }) },
        { "video", MediaFormats::videoExtensions(),
            set({ "mp4", "mov", "m4v", "3gp", "3g2", "mts", "m2ts", "mpg", "mpeg", "vob", "dv", "avi", "mkv",
                "webm", "wmv", "flv" }) },
        { "document", MediaFormats::documentExtensions(),
            set({ "pdf", "txt", "text", "rtf", "md", "markdown", "html", "htm", "doc", "docx", "xls", "xlsx",
                "ppt", "pptx", "pages", "numbers", "key", "odt", "ods", "odp" }) },
        { "design", MediaFormats::designExtensions(), set({ "ai", "eps" }) },
        { "audio", MediaFormats::audioExtensions(),
            set({ "mp3", "m4a", "m4b", "aac", "wav", "aif", "aiff", "aifc", "flac", "caf", "opus", "ogg",
                "oga", "wma" }) },
        { "model", MediaFormats::modelExtensions(),
            set({ "3mf", "gcode", "bgcode", "usdz", "obj", "stl", "ply" }) },
        { "quickLook", MediaFormats::quickLookPictureExtensions(), set({ "svg" }) },
        { "embeddable", MediaFormats::embeddableExtensions(),
            set({ "jpg", "jpeg", "png", "tif", "tiff", "heic", "heif", "hif", "gif", "webp", "psd", "avif",
                "dng" }) },
    };
    // Sizes written out by hand as a second check. A name typed twice in a list above collapses
    // inside set() and equality could still hold, but the size would then differ from the number
    // here. A new row needs an entry as well, because at() throws for an unknown name.
    const std::map<std::string, qsizetype> counts { { "knownRaw", 9 }, { "neverRaw", 7 },
        { "otherStill", 24 }, { "checkedVideo", 11 }, { "video", 16 }, { "document", 20 }, { "design", 2 },
        { "audio", 14 }, { "model", 7 }, { "quickLook", 1 }, { "embeddable", 13 } };
    for (const Row& row : rows) {
        EXPECT_EQ(row.actual, row.expected) << row.name;
        EXPECT_EQ(row.actual.size(), counts.at(row.name)) << row.name;
    }
}

TEST(MediaFormatsTest, FixedSetsDoNotOverlap)
{
    // Only tables that must be disjoint are listed. The others share members with these by design:
    // "tif" is in both neverRaw and otherStill, "mts" in both checkedVideo and video, and "svg" in
    // both quickLook and otherStill.
    const std::vector<const Extensions*> sets { &MediaFormats::knownRawExtensions(),
        &MediaFormats::otherStillExtensions(), &MediaFormats::videoExtensions(),
        &MediaFormats::documentExtensions(), &MediaFormats::designExtensions(),
        &MediaFormats::audioExtensions(), &MediaFormats::modelExtensions() };
    // Starting j at i + 1 visits each pair once and never compares a set with itself: seven sets
    // give 21 pairs.
    for (size_t i = 0; i < sets.size(); ++i)
        for (size_t j = i + 1; j < sets.size(); ++j)
            EXPECT_FALSE(sets[i]->intersects(*sets[j])) << i << " and " << j;
}

TEST(MediaFormatsTest, RawSetAddsSystemTypesButNeverCommonOnes)
{
    const Extensions& raw = MediaFormats::rawExtensions();
    // contains() with a set as argument asks for a subset, so further types may be present in the
    // RAW set without failing here.
    EXPECT_TRUE(raw.contains(MediaFormats::knownRawExtensions()));
    EXPECT_FALSE(raw.intersects(MediaFormats::neverRaw()));
    // "dng" is both a RAW type and an embeddable one, so these two sets may not be treated as
    // exclusive.
    EXPECT_TRUE(raw.contains("dng"));
    EXPECT_TRUE(MediaFormats::embeddableExtensions().contains("dng"));
    // Images are exactly the union of the other stills and the RAW types; a type added to either
    // one has to show up here too.
    EXPECT_EQ(MediaFormats::imageExtensions(), MediaFormats::otherStillExtensions() | raw);
    // ext() gives lower-case codes ("Photo.HEIC" becomes "heic" further down), so an entry with a
    // capital letter would never match one.
    for (const QString& extension : raw)
        EXPECT_EQ(extension, extension.toLower());
}

TEST(MediaFormatsTest, ModelTypeNames)
{
    // The keys are the same seven codes as in the model table above. Comparing whole hashes fails
    // on a missing name as well as on an extra one, so a new model type needs a name too.
    const QHash<QString, QString> expected { { "3mf", "3MF 3D model" }, { "gcode", "G-code (3D printing)" },
        { "bgcode", "Binary G-code (3D printing)" }, { "usdz", "USDZ 3D model" }, { "obj", "OBJ 3D model" },
        { "stl", "STL 3D model" }, { "ply", "PLY 3D model" } };
    EXPECT_EQ(MediaFormats::modelTypeNames(), expected);
}

TEST(MediaFormatsTest, AddGroupsInOrderWithRawValuesAndDefaults)
{
    // Compared as a list, so the position of each group matters and not just its presence.
    const QList<AddGroup> order { AddGroup::photos, AddGroup::videos, AddGroup::audio, AddGroup::documents,
        AddGroup::design, AddGroup::models };
    EXPECT_EQ(MediaFormats::allAddGroups(), order);
    // Runs parallel to the list above: raw[i] is the text form of order[i], and the loop checks
    // the conversion in both directions.
    const QStringList raw { "photos", "videos", "audio", "documents", "design", "models" };
    for (qsizetype i = 0; i < order.size(); ++i) {
        EXPECT_EQ(MediaFormats::rawValue(order[i]), raw[i]);
        EXPECT_EQ(MediaFormats::addGroup(raw[i]), order[i]);
        // Documents are the one group that starts switched off.
        EXPECT_EQ(MediaFormats::isOnByDefault(order[i]), order[i] != AddGroup::documents);
    }
    // The lookup is exact, capitals included, and unknown text gives no group instead of a default
    // one.
    EXPECT_EQ(MediaFormats::addGroup("Photos"), std::nullopt);
    EXPECT_EQ(MediaFormats::addGroup(""), std::nullopt);
    EXPECT_EQ(MediaFormats::extensions(AddGroup::photos), MediaFormats::imageExtensions());
    EXPECT_EQ(MediaFormats::extensions(AddGroup::design), MediaFormats::designExtensions());
    EXPECT_EQ(MediaFormats::extensions(AddGroup::models), MediaFormats::modelExtensions());
}

TEST(MediaFormatsTest, PathExtension)
{
    // Only the last dot of the last component counts: "archive.tar.gz" gives "gz", and the dot in
    // the folder "/a.b" is ignored. A leading dot (".profile") or a trailing one ("file.") makes
    // no extension. A slash at the end is dropped first, so a package folder such as
    // "Report.pages/" still gives "pages". Case is kept here, unlike in ext().
    const std::vector<std::pair<QString, QString>> cases { { "/a/IMG_1.JPG", "JPG" }, { "/a/clip", "" },
        { "/a/.profile", "" }, { "/a/file.", "" }, { "/a/archive.tar.gz", "gz" }, { "/a.b/clip", "" },
        { "/a/Report.pages/", "pages" }, { "name.txt", "txt" }, { "", "" } };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(MediaFormats::pathExtension(path), extension) << path.toStdString();
    EXPECT_EQ(MediaFormats::lastPathComponent("/a/Report.pages/"), "Report.pages");
}

TEST(MediaFormatsTest, KindAndGroupOfFiles)
{
    test::TempFolder folder;
    struct Case {
        QString path;
        MediaKind kind;
        std::optional<AddGroup> group;
    };
    // Kind and group are separate answers. "eps" and "ai" are of the document kind but belong to
    // the design group, and an unknown or absent extension is still a document although it has no
    // group.
    const std::vector<Case> cases {
        { "/p/IMG_1.JPG", MediaKind::image, AddGroup::photos },
        { "/p/raw.DNG", MediaKind::image, AddGroup::photos },
        { "/p/drawing.eps", MediaKind::document, AddGroup::design },
        { "/p/logo.ai", MediaKind::document, AddGroup::design },
        { "/p/scan.PDF", MediaKind::document, AddGroup::documents },
        { "/p/x.xyz", MediaKind::document, std::nullopt },
        { "/p/song.flac", MediaKind::audio, AddGroup::audio },
        { "/p/part.STL", MediaKind::model3D, AddGroup::models },
        { "/p/clip.MTS", MediaKind::video, AddGroup::videos },
        { "/p/noext", MediaKind::document, std::nullopt },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(MediaKind::of(test.path), test.kind) << test.path.toStdString();
        EXPECT_EQ(MediaFormats::group(test.path), test.group) << test.path.toStdString();
    }

    // An extension-less file counts by the code remembered for it.
    const QString clip = folder.file("clip");
    // Checked before remember() to show that the later answers come from the stored code. The test
    // writes no file named "clip", so its content cannot be the source.
    EXPECT_EQ(MediaFormats::ext(clip), "");
    ContentType::remember(clip, "mov");
    EXPECT_EQ(MediaFormats::ext(clip), "mov");
    EXPECT_EQ(MediaKind::of(clip), MediaKind::video);
    EXPECT_EQ(MediaFormats::group(clip), AddGroup::videos);
    EXPECT_EQ(MediaFormats::ext("/p/Photo.HEIC"), "heic");
}

TEST(MediaFormatsTest, Addable)
{
    test::TempFolder folder;
    const Extensions photos = MediaFormats::imageExtensions();
    EXPECT_TRUE(MediaFormats::addable("/p/IMG_1.JPG", photos));
    EXPECT_FALSE(MediaFormats::addable("/p/x.xyz", photos));
    // An empty set admits nothing, whatever the file is.
    EXPECT_FALSE(MediaFormats::addable("/p/IMG_1.JPG", {}));
    // The set passed in decides, not the built-in groups: "xyz" belongs to no group, yet it is
    // accepted when asked for.
    EXPECT_TRUE(MediaFormats::addable("/p/x.xyz", set({ "xyz" })));

    // Without an extension the head decides, and nothing is remembered.
    ASSERT_TRUE(folder.write("photo", QByteArray::fromHex("ffd8ffe0") + QByteArray(100, 'x')));
    EXPECT_TRUE(MediaFormats::addable(folder.file("photo"), photos));
    EXPECT_FALSE(MediaFormats::addable(folder.file("photo"), MediaFormats::videoExtensions()));
    EXPECT_FALSE(MediaFormats::addable(folder.file("photo"), {}));
    // addable() must stay free of side effects: a code stored here would change what ext() and
    // MediaKind::of() say about the file afterwards.
    EXPECT_EQ(ContentType::known(folder.file("photo")), std::nullopt);
    ASSERT_TRUE(folder.write("notes", "just text"));
    EXPECT_FALSE(MediaFormats::addable(folder.file("notes"), photos));

    // A system name is refused without reading: a JPEG named like one stays out.
    ASSERT_TRUE(folder.write("desktop.ini", QByteArray::fromHex("ffd8ffe0")));
    ASSERT_TRUE(folder.write("Icon\r", QByteArray::fromHex("ffd8ffe0")));
    // This name has no dot, so by its head alone it would be admitted just as "photo" was above.
    // The name check therefore has to come before the look at the content.
    EXPECT_FALSE(MediaFormats::addable(folder.file("Icon\r"), photos));
    EXPECT_FALSE(MediaFormats::addable(folder.file("Icon\r"), MediaFormats::Extensions { "jpg" }));
}

TEST(MediaKindTest, RawValuesNamesAndDocumentLikeness)
{
    struct Row {
        MediaKind kind;
        const char* raw;
        const char* name;
        bool documentLike;
    };
    const std::vector<Row> rows { { MediaKind::image, "image", "Image", false },
        { MediaKind::video, "video", "Video", false }, { MediaKind::audio, "audio", "Audio", false },
        { MediaKind::document, "document", "Document", true },
        { MediaKind::model3D, "model3D", "3D Model", true } };
    for (const Row& row : rows) {
        // The raw value and the display name are separate texts: model3D is "model3D" in one and
        // "3D Model" in the other.
        EXPECT_EQ(row.kind.rawValue(), row.raw);
        EXPECT_EQ(row.kind.displayName(), row.name);
        EXPECT_EQ(row.kind.isDocumentLike(), row.documentLike);
        EXPECT_EQ(MediaKind::fromRawValue(row.raw), row.kind);
    }
    // Reading back is case-sensitive: neither the display name "Image" nor "model3d" with a small
    // d is accepted.
    EXPECT_EQ(MediaKind::fromRawValue("Image"), std::nullopt);
    EXPECT_EQ(MediaKind::fromRawValue("model3d"), std::nullopt);
}
