/*
 * Runs AddPrep::prepare over real files in a temporary folder and checks how it sorts loose paths:
 * files to add, files of a kind not asked for, files that cannot be added, and a bare count of
 * those never added. It also checks the marks, a map from canonical path to bookmark, filled for
 * folders and for the loose files taken. The last test hands such a result on to
 * AddRun::addAccessRoots, which takes its bookmarks from those marks.
 */
#include "adding/AddPrep.h"
#include "adding/AddRun.h"
#include "library/ImageLibrary.h"
#include "metadata/AddPlan.h"
#include "metadata/MediaFormatsWords.h"
#include "platform/Bookmark.h"
#include "platform/PathText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vt {
namespace {

using MediaFormats::AddGroup;

struct AddPrepTest : ::testing::Test {
    test::TempFolder folder;
    // Saves an 8 by 8 JPEG, so that a pixel width of 8 later proves the file was really read. A
    // name with a folder part needs that folder made first, since saving makes none.
    QString photo(const QString& name)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = folder.file(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // Makes missing parents too, and succeeds on a folder that is there already.
    QString dir(const QString& name)
    {
        EXPECT_TRUE(QDir().mkpath(folder.file(name)));
        return folder.file(name);
    }
};

TEST_F(AddPrepTest, SortsTheLooseFilesReadsThoseToAddAndMarksEverything)
{
    const QString trip = dir(QStringLiteral("Trip"));
    const QString gone = folder.file(QStringLiteral("Gone"));
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString b = photo(QStringLiteral("b.jpg"));
    ASSERT_TRUE(folder.write(QStringLiteral("clip.mov"), "m"));
    ASSERT_TRUE(folder.write(QStringLiteral("notes.zzz"), "z"));
    // The leading dot is what puts this file under neverAdded; its extension alone would pass as a
    // photo.
    ASSERT_TRUE(folder.write(QStringLiteral(".hidden.jpg"), "h"));
    // The link points at a photo that is itself added, so it is refused for being a link and not
    // for its target.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(a).constData(), QFile::encodeName(folder.file("link.jpg")).constData()),
        0);

    // b stands before a, and the lists below keep this order instead of sorting by name.
    const QStringList loose { folder.file("clip.mov"), b, folder.file("notes.zzz"),
        folder.file(".hidden.jpg"), folder.file("link.jpg"), a };
    // One folder that exists, one that does not, and the first again with a trailing slash. Only
    // photo extensions are asked for, which is why the movie ends in leftOut and not in
    // cannotBeAdded.
    const AddPrep prep = AddPrep::prepare(
        { trip, gone, trip + QStringLiteral("/") }, loose, MediaFormats::extensions(AddGroup::photos));

    EXPECT_EQ(prep.add, (QStringList { b, a }));
    EXPECT_EQ(prep.leftOut, QStringList { folder.file("clip.mov") });
    EXPECT_EQ(prep.cannotBeAdded, (QStringList { folder.file("notes.zzz"), folder.file("link.jpg") }));
    EXPECT_EQ(prep.neverAdded, 1);
    ASSERT_EQ(prep.looseAssets.size(), 2);
    EXPECT_EQ(prep.looseAssets[0].path(), b);
    EXPECT_EQ(prep.looseAssets[1].path(), a);
    for (const ImageAsset& item : prep.looseAssets) {
        ASSERT_TRUE(item.metadata());
        // detailsPending is an optional, so this asks that it is unset.
        EXPECT_FALSE(item.metadata()->detailsPending);
        EXPECT_EQ(item.metadata()->pixelWidth, 8);
    }
    // The folder given twice is marked once; the gone one not at all.
    EXPECT_EQ(QSet<QString>(prep.marks.keyBegin(), prep.marks.keyEnd()),
        (QSet<QString> { PathText::canonical(trip), PathText::canonical(a), PathText::canonical(b) }));
    // A bookmark is not readable as a path, so it is checked by resolving it back to the folder it
    // was made for.
    const auto resolved = Bookmark::resolve(prep.marks.value(PathText::canonical(trip)));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(PathText::canonical(resolved->path), PathText::canonical(trip));
}

TEST_F(AddPrepTest, PipesSocketsAndDevicesAreNeverOpenedAndCannotBeAdded)
{
    const QString good = photo(QStringLiteral("good.jpg"));
    QStringList pipes;
    for (const char* name : { "pipe.jpg", "pipe.heic", "pipe.mp4", "pipe.png" }) {
        pipes << folder.file(QString::fromLatin1(name));
        ASSERT_TRUE(test::makeFifo(pipes.last()));
    }
    QStringList special = pipes;
    special << folder.file(QStringLiteral("socket.jpg"));
    ASSERT_TRUE(test::makeSocket(special.last()));
    // Where the node cannot be made, the list goes without it, and the checks below compare with
    // whatever was made.
    if (test::makeNullDevice(folder.file(QStringLiteral("null.jpg"))))
        special << folder.file(QStringLiteral("null.jpg"));

    // A plain open of a FIFO for reading blocks until a writer comes, so a mistake in prepare
    // could hang the test instead of failing it. The watchdog is therefore set before prepare runs
    // and asked afterwards.
    const test::FifoWatchdog watchdog(pipes);
    // Photos and videos are both asked for, so that pipe.mp4 is refused for what it is and not
    // left out by its extension.
    const AddPrep prep = AddPrep::prepare({}, special + QStringList { good },
        MediaFormats::extensions(AddGroup::photos) + MediaFormats::extensions(AddGroup::videos));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(prep.add, QStringList { good });
    EXPECT_EQ(prep.cannotBeAdded, special);
    ASSERT_EQ(prep.looseAssets.size(), 1);
    EXPECT_EQ(prep.looseAssets[0].metadata()->pixelWidth, 8);
    for (const MediaFormats::Skipped& skipped : MediaFormats::skipped(special, {}))
        EXPECT_EQ(skipped.type, MediaFormats::specialFileReason) << skipped.url.toStdString();
}

TEST_F(AddPrepTest, NamesThatAreNotTextCannotBeAdded)
{
    const QString good = photo(QStringLiteral("good.jpg"));
    QStringList shown;
    // 0xFF and 0xFE never occur in UTF-8, and 0xE9 opens a three-byte sequence that the dot after
    // it breaks, so neither name is valid text.
    for (const QByteArray& name : { QByteArray("bad\xff\xfe.jpg"), QByteArray("caf\xe9.jpg") }) {
        const QByteArray path = QFile::encodeName(folder.path()) + '/' + name;
        // A failed creat gives -1, which close refuses, so this one check covers both calls.
        ASSERT_EQ(::close(::creat(path.constData(), 0600)), 0);
        // The text a file manager or the command line hands over.
        shown << QFile::decodeName(path);
    }
    const AddPrep prep
        = AddPrep::prepare({}, shown + QStringList { good }, MediaFormats::extensions(AddGroup::photos));
    EXPECT_EQ(prep.add, QStringList { good });
    EXPECT_EQ(prep.cannotBeAdded, shown);
    ASSERT_EQ(prep.looseAssets.size(), 1);
    // A refused file gets no mark, so no bookmark is carried along for it.
    EXPECT_FALSE(prep.marks.contains(PathText::canonical(shown.first())));
    for (const MediaFormats::Skipped& skipped : MediaFormats::skipped(shown, {}))
        EXPECT_EQ(skipped.type, MediaFormats::nameNotTextReason) << skipped.url.toStdString();
}

TEST_F(AddPrepTest, NoLooseFilesMarksTheFoldersOnly)
{
    const QString trip = dir(QStringLiteral("Trip"));
    const AddPrep prep = AddPrep::prepare({ trip }, {}, MediaFormats::extensions(AddGroup::photos));
    EXPECT_TRUE(prep.add.isEmpty());
    EXPECT_TRUE(prep.leftOut.isEmpty());
    EXPECT_TRUE(prep.cannotBeAdded.isEmpty());
    EXPECT_TRUE(prep.looseAssets.isEmpty());
    EXPECT_EQ(prep.neverAdded, 0);
    EXPECT_EQ(prep.marks.keys(), QStringList { PathText::canonical(trip) });
}

TEST_F(AddPrepTest, AccessRootsAreAddedOnlyWhereNoneCovers)
{
    const QString outer = dir(QStringLiteral("Outer"));
    const QString inner = dir(QStringLiteral("Outer/Inner"));
    const QString other = dir(QStringLiteral("Other"));
    const QString gone = folder.file(QStringLiteral("Gone"));
    const QString a = photo(QStringLiteral("Other/a.jpg"));
    const QString b = photo(QStringLiteral("b.jpg"));
    ImageLibrary library;
    AddRun run(library);
    // Outer has its root beforehand, so Inner, which lies beneath it, needs none of its own.
    library.setAccessRoots({ { Bookmark::make(outer), PathText::canonical(outer) } });

    const AddPrep prep = AddPrep::prepare(
        { inner, other, gone, other }, { a, b }, MediaFormats::extensions(AddGroup::photos));
    // Takes the same folder list as prepare, with Other twice and Gone not on disk. Other gets one
    // root, which then covers a.jpg inside it; b.jpg lies under no root and gets one for itself.
    run.addAccessRoots({ inner, other, gone, other }, prep);

    QStringList paths;
    for (const AccessRoot& root : library.accessRoots())
        paths.append(root.path);
    EXPECT_EQ(paths,
        (QStringList { PathText::canonical(outer), PathText::canonical(other), PathText::canonical(b) }));
    // Index 1 is Other, right behind the root that was there before.
    EXPECT_EQ(library.accessRoots()[1].bookmark, prep.marks.value(PathText::canonical(other)));
}

} // namespace
} // namespace vt
