#include "metadata/AddPlan.h"
#include "metadata/ContentType.h"
#include "metadata/MediaFormatsWords.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>

using namespace vt;
using MediaFormats::Extensions;
using MediaFormats::LoosePlan;
using MediaFormats::Skipped;

namespace {

const QByteArray jpegHead = QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(100, 'x');

class AddPlanTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QString folderAt(const QString& name) const
    {
        QDir(folder.path()).mkpath(name);
        return folder.file(name);
    }

    test::TempFolder folder;
};

Extensions photosOn()
{
    return MediaFormats::imageExtensions();
}

} // namespace

TEST_F(AddPlanTest, SortDropKeepsOnlyRealFoldersAsFolders)
{
    EXPECT_EQ(MediaFormats::sortDrop({}), MediaFormats::DropSplit());
    const QString trip = folderAt("Trip");
    const QString pages = folderAt("Report.pages");
    ASSERT_TRUE(folder.write("a.jpg", jpegHead));
    ASSERT_TRUE(QFile::link(trip, folder.file("Trip link")));
    const QStringList input { folder.file("a.jpg"), trip, pages, folder.file("Trip link"),
        folder.file("gone") };
    const MediaFormats::DropSplit split = MediaFormats::sortDrop(input);
    EXPECT_EQ(split.folders, QStringList { trip });
    EXPECT_EQ(split.files,
        QStringList({ folder.file("a.jpg"), pages, folder.file("Trip link"), folder.file("gone") }));
}

TEST_F(AddPlanTest, PlanLooseFiles)
{
    EXPECT_EQ(MediaFormats::planLooseFiles({}, photosOn()), LoosePlan());

    ASSERT_TRUE(folder.write("a.jpg", jpegHead));
    ASSERT_TRUE(folder.write("b.mov", "movie"));
    ASSERT_TRUE(folder.write("c.xyz", "what"));
    ASSERT_TRUE(folder.write(".hidden.jpg", jpegHead));
    ASSERT_TRUE(folder.write("Thumbs.db", "cache"));
    ASSERT_TRUE(folder.write("camera", jpegHead));
    ASSERT_TRUE(folder.write("mystery", "no known head"));
    ASSERT_TRUE(QFile::link(folder.file("a.jpg"), folder.file("a link.jpg")));
    const QString trip = folderAt("Trip");
    const QString pages = folderAt("Report.pages");
    const QStringList input { folder.file("a.jpg"), folder.file("b.mov"), folder.file("c.xyz"),
        folder.file(".hidden.jpg"), folder.file("Thumbs.db"), folder.file("camera"), folder.file("mystery"),
        folder.file("a link.jpg"), trip, pages };

    LoosePlan plan = MediaFormats::planLooseFiles(input, photosOn());
    EXPECT_EQ(plan.add, QStringList({ folder.file("a.jpg"), folder.file("camera") }));
    EXPECT_EQ(plan.leftOut, QStringList { folder.file("b.mov") });
    EXPECT_EQ(plan.cannotBeAdded,
        QStringList({ folder.file("c.xyz"), folder.file("mystery"), folder.file("a link.jpg") }));
    EXPECT_EQ(plan.neverAdded, 4); // hidden, system, folder, package
    // The extension-less JPEG was sniffed and remembered; the unknown one was not.
    EXPECT_EQ(ContentType::known(folder.file("camera")), "jpg");
    EXPECT_EQ(ContentType::known(folder.file("mystery")), std::nullopt);

    // With photos off the JPEGs are left out; with documents on the package is one file.
    Extensions documents = MediaFormats::documentExtensions();
    plan = MediaFormats::planLooseFiles(input, documents);
    EXPECT_EQ(plan.add, QStringList { pages });
    EXPECT_EQ(
        plan.leftOut, QStringList({ folder.file("a.jpg"), folder.file("b.mov"), folder.file("camera") }));
    EXPECT_EQ(plan.neverAdded, 3);

    plan = MediaFormats::planLooseFiles(input, {});
    EXPECT_TRUE(plan.add.isEmpty());
    EXPECT_EQ(plan.neverAdded, 4);
}

TEST_F(AddPlanTest, SkippedFilesAndTheirReasons)
{
    ASSERT_TRUE(folder.write("photo.CR2", "raw"));
    ASSERT_TRUE(folder.write("photo.xmp", "x"));
    ASSERT_TRUE(folder.write("photo.cr2.xmp", "x"));
    ASSERT_TRUE(folder.write("shot.jpg", jpegHead));
    ASSERT_TRUE(folder.write("shot.xmp", "x"));
    ASSERT_TRUE(folder.write("notes.xyz", "x"));
    ASSERT_TRUE(folder.write("noext", "x"));
    ASSERT_TRUE(folder.write("part.stl", "x"));
    ASSERT_TRUE(QFile::link(folderAt("Trip"), folder.file("Trip alias")));
    const QSet<QString> added { folder.file("photo.CR2"), folder.file("shot.jpg") };
    const QStringList input { folder.file("photo.CR2"), folder.file("photo.xmp"),
        folder.file("photo.cr2.xmp"), folder.file("shot.jpg"), folder.file("shot.xmp"),
        folder.file("notes.xyz"), folder.file("noext"), folder.file("part.stl"), folder.file("Trip alias") };
    const QList<Skipped> expected {
        { folder.file("shot.xmp"), "XMP sidecar (no matching photo)" },
        { folder.file("notes.xyz"), "XYZ file" },
        { folder.file("noext"), "No file type" },
        { folder.file("part.stl"), "STL 3D model" },
        { folder.file("Trip alias"), "Alias: drag the original file instead" },
    };
    EXPECT_EQ(MediaFormats::skipped(input, added), expected);
}

TEST_F(AddPlanTest, APathWithNothingThereCannotBeAddedAndSaysSo)
{
    ASSERT_TRUE(folder.write("a.jpg", jpegHead));
    ASSERT_TRUE(QFile::link(folder.file("gone.jpg"), folder.file("dangling.jpg")));
    const QString notFound = QString::fromUtf8(MediaFormats::notFoundReason);
    const struct {
        QString path;
        QString reason;
    } rows[] = {
        { folder.file("Nowhere/nothing.jpg"), notFound },
        { folder.file("nothing"), notFound },
        // ENOTDIR: a file where a folder on the way should be.
        { folder.file("a.jpg/x.jpg"), notFound },
        { folder.file("dangling.jpg"), QString::fromUtf8(MediaFormats::aliasReason) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const QStringList input { row.path, folder.file("a.jpg") };
        EXPECT_EQ(MediaFormats::sortDrop(input).files, input);
        const LoosePlan plan = MediaFormats::planLooseFiles(input, photosOn());
        EXPECT_EQ(plan.add, QStringList { folder.file("a.jpg") });
        EXPECT_EQ(plan.cannotBeAdded, QStringList { row.path });
        QStringList listed;
        for (const Skipped& skipped : MediaFormats::skipped(input, { folder.file("a.jpg") }))
            listed << skipped.url + QStringLiteral(": ") + skipped.type;
        EXPECT_EQ(listed, QStringList { row.path + QStringLiteral(": ") + row.reason });
    }
}

TEST_F(AddPlanTest, TypeNamesAndKindSymbols)
{
    EXPECT_EQ(
        MediaFormats::typeName("/p/IMG_1.JPG"), QMimeDatabase().mimeTypeForName("image/jpeg").comment());
    EXPECT_FALSE(MediaFormats::typeName("/p/IMG_1.JPG").isEmpty());
    EXPECT_EQ(MediaFormats::typeName("/p/notes.xyz"), "XYZ file");
    EXPECT_EQ(MediaFormats::typeName("/p/model.gcode"), "G-code (3D printing)");
    EXPECT_EQ(MediaFormats::typeName(folder.file("unknown")), "No file type");
    ContentType::remember(folder.file("clip"), "mov");
    EXPECT_EQ(MediaFormats::typeName(folder.file("clip")),
        QMimeDatabase().mimeTypeForName("video/quicktime").comment());

    const std::vector<std::pair<QString, std::optional<QString>>> symbols { { "/p/a.eps", "paintpalette" },
        { "/p/a.pdf", "doc.text" }, { "/p/a.mkv", "film" }, { "/p/a.opus", "music.note" },
        { "/p/a.ply", "cube" }, { "/p/a.jpg", std::nullopt }, { "/p/a.xyz", std::nullopt },
        { folder.file("clip"), "film" } };
    for (const auto& [path, symbol] : symbols)
        EXPECT_EQ(MediaFormats::kindSymbol(path), symbol) << path.toStdString();
}

TEST_F(AddPlanTest, LeftOutSentences)
{
    EXPECT_EQ(MediaFormats::leftOutWords({ "/p/a.jpg" }),
        "1 photo not added (turned off in Settings ▸ File Types).");
    EXPECT_EQ(MediaFormats::leftOutWords({ "/p/a.mp4", "/p/b.mov", "/p/c.mp3" }),
        "3 files not added (their types are turned off in Settings ▸ File Types).");
    EXPECT_EQ(MediaFormats::leftOutWords({ "/p/a.xyz" }),
        "1 file not added (turned off in Settings ▸ File Types).");
    EXPECT_EQ(MediaFormats::leftOutWords({ "/p/a.wav", "/p/b.wav" }),
        "2 audio files not added (turned off in Settings ▸ File Types).");
    EXPECT_EQ(MediaFormats::leftOutWords({ "/p/a.stl" }),
        "1 3D model not added (turned off in Settings ▸ File Types).");
    QStringList many;
    for (int i = 0; i < 1500; ++i)
        many.append(QStringLiteral("/p/%1.jpg").arg(i));
    EXPECT_EQ(
        MediaFormats::leftOutWords(many), "1,500 photos not added (turned off in Settings ▸ File Types).");
}

TEST_F(AddPlanTest, NotAddedAlertTexts)
{
    EXPECT_EQ(MediaFormats::notAddedAlertText({ { "/p/a.xyz", "XYZ file" } }, "Trip"),
        "1 file cannot be added to “Trip”: its format is not supported.");
    EXPECT_EQ(
        MediaFormats::notAddedAlertText(
            { { "/p/a.xyz", "XYZ file" }, { "/p/l", MediaFormats::aliasReason }, { "/p/b.xyz", "XYZ file" } },
            "Trip"),
        "3 files cannot be added to “Trip”.");
    // Whatever keeps a file out other than its format ends the sentence.
    for (const char* reason : { MediaFormats::sidecarReason, MediaFormats::specialFileReason,
             MediaFormats::nameNotTextReason, MediaFormats::notFoundReason })
        EXPECT_EQ(MediaFormats::notAddedAlertText({ { "/p/s.jpg", reason } }, "Trip"),
            "1 file cannot be added to “Trip”.")
            << reason;
    EXPECT_EQ(MediaFormats::notAddedAlertText({}, "Trip"),
        "0 files cannot be added to “Trip”: their format is not supported.");
}

TEST_F(AddPlanTest, CannotShowTexts)
{
    EXPECT_EQ(MediaFormats::cantShowWords("/p/a.avif", 12), "Requires macOS 13 or later");
    EXPECT_EQ(MediaFormats::cantShowWords("/p/a.AVIF", 13), "Cannot show this file");
    EXPECT_EQ(MediaFormats::cantShowWords("/p/a.jxl", 13), "Requires macOS 14 or later");
    EXPECT_EQ(MediaFormats::cantShowWords("/p/a.jxl", 14), "Cannot show this file");
    EXPECT_EQ(MediaFormats::cantShowWords("/p/a.jpg", 10), "Cannot show this file");
}

TEST_F(AddPlanTest, SidecarProblemSentences)
{
    EXPECT_EQ(MediaFormats::sidecarProblemWords(1, 0),
        "1 sidecar file could not be read. Add its folder to read it.");
    EXPECT_EQ(MediaFormats::sidecarProblemWords(0, 0), "");
    EXPECT_EQ(MediaFormats::sidecarProblemWords(0, 1), "1 sidecar file is damaged and could not be read.");
    EXPECT_EQ(MediaFormats::sidecarProblemWords(2, 3),
        "2 sidecar files could not be read. Add their folder to read them. "
        "3 sidecar files are damaged and could not be read.");
    EXPECT_EQ(
        MediaFormats::damagedSidecarWords(2000), "2,000 sidecar files are damaged and could not be read.");
}
