/*
 * Puts items marked as having an unreadable sidecar into a library, calls
 * SidecarReread::rereadUnreadableSidecars and checks what was stored, which marks were cleared and
 * which number the callback got. The reads go through the DetailsSeams of the fixture, whose
 * functions can replace the sidecar read, the wait for it and the questions about drives. Tests
 * that use these seams fill them in before they build the SidecarReread. Except when there is
 * nothing to read, the answer comes after the call has returned, so the tests wait for it before
 * they look at the items.
 */
#include "details/SidecarReread.h"
#include "library/ImageLibrary.h"

#include "library/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vt {
namespace {

// Gives each test its own folder and its own seams, so that no replaced function carries over to
// the next test.
class SidecarRereadTest : public ::testing::Test {
protected:
    // Returns the path of a file in the test's folder, creating it with one byte if it is not
    // there. An existing file keeps its contents.
    QString file(const QString& name)
    {
        const QString path = m_folder.file(name);
        if (!QFileInfo::exists(path))
            m_folder.write(name, "x");
        return path;
    }

    // What the reads of each test's library go through.
    DetailsSeams seams;
    test::TempFolder m_folder;
};

// Wraps the given parts in a complete XMP document. The attributes land inside the start tag of
// rdf:Description and inner between its tags. Only the prefixes declared here (xmp, dc, exif and
// photoshop, besides rdf) can be used in them; another one would make the XML invalid.
QByteArray sidecar(const QString& attributes, const QString& inner = {})
{
    return (QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                           "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
                           "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" ")
        + attributes + QStringLiteral(">") + inner
        + QStringLiteral("</rdf:Description></rdf:RDF></x:xmpmeta>"))
        .toUtf8();
}

// A title is a list of texts by language, so it has to be passed as inner and not as an attribute.
// The text goes in unescaped: an ampersand or a less-than sign would break the document.
QString title(const QString& text)
{
    return QStringLiteral(
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>")
        .arg(text);
}

// The item has no unreadable mark, so there is nothing to read and the callback runs before the
// call returns; no waiting is needed.
TEST_F(SidecarRereadTest, NoUnreadableSidecarAnswersZeroAtOnce)
{
    ImageLibrary library;
    SidecarReread sidecars(library, seams);
    library.assets.set({ test::readItem(file("a.nef"), MediaKind::image) });
    std::optional<int> answer;
    sidecars.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    EXPECT_EQ(answer, 0);
}

TEST_F(SidecarRereadTest, SidecarsNowReadableAreStored)
{
    // Returns a function that marks an item. The old name and title are there to show later which
    // fields a reread replaces and which it leaves.
    auto unreadable = [](const char* name) {
        return [name](ExtendedMetadata& e) {
            e.setSidecarUnreadable(QString::fromLatin1(name));
            e.setSidecarName(QStringLiteral("before.xmp"));
            e.setTitle(QStringLiteral("Old title"));
        };
    };
    test::TempFolder& f = m_folder;
    const ImageAsset empty = test::readItem(file("empty.nef"), MediaKind::image, unreadable("empty.xmp"));
    // A valid sidecar that holds no fields: it can be read but has nothing to give.
    f.write(QStringLiteral("empty.xmp"), sidecar({}));
    const ImageAsset halfPlace = test::readItem(file("half.nef"), MediaKind::image, unreadable("half.xmp"));
    // A latitude without a longitude is not a place. The rating beside it shows that the rest of
    // the sidecar is still taken.
    f.write(QStringLiteral("half.xmp"),
        sidecar(QStringLiteral("exif:GPSLatitude=\"51,30.5N\" xmp:Rating=\"2\"")));
    ImageAsset red = test::readItem(file("red.nef"), MediaKind::image, unreadable("red.xmp"));
    // The item already has a label of its own, and its sidecar names another colour. The plain
    // item has the same sidecar but no label, for comparison.
    red.setLabel(LabelColor::red);
    f.write(QStringLiteral("red.xmp"), sidecar(QStringLiteral("xmp:Label=\"Blue\"")));
    const ImageAsset plain = test::readItem(file("plain.nef"), MediaKind::image, unreadable("plain.xmp"));
    f.write(QStringLiteral("plain.xmp"), sidecar(QStringLiteral("xmp:Label=\"Blue\"")));
    const ImageAsset gray = test::readItem(file("gray.nef"), MediaKind::image, unreadable("gray.xmp"));
    f.write(QStringLiteral("gray.xmp"), sidecar(QStringLiteral("xmp:Label=\"Gray\"")));
    const ImageAsset titled = test::readItem(file("titled.nef"), MediaKind::image, unreadable("titled.xmp"));
    f.write(QStringLiteral("titled.xmp"),
        sidecar(QStringLiteral("photoshop:City=\"Lyon\""), title(QStringLiteral("New title"))));
    const ImageAsset still = test::readItem(file("still.nef"), MediaKind::image, unreadable("still.xmp"));
    QDir(f.path()).mkdir(QStringLiteral("still.xmp")); // a folder cannot be read as a file
    const ImageAsset far = test::readItem(file("far.nef"), MediaKind::image, unreadable("far.xmp"));
    f.write(QStringLiteral("far.xmp"), sidecar(QStringLiteral("xmp:Rating=\"5\"")));
    // Not marked unreadable, though a good sidecar lies beside it; the reread must leave it alone.
    const ImageAsset done = test::readItem(file("done.nef"), MediaKind::image);
    f.write(QStringLiteral("done.xmp"), sidecar(QStringLiteral("xmp:Rating=\"5\"")));

    const QString farPath = far.path();
    // Only the far item counts as being on a drive that does not answer. Its sidecar is really on
    // disk and readable, so a rating of 5 on the item would mean that it was read all the same.
    seams.driveKnownUnreachable = [farPath](const QString& path) { return path == farPath; };
    ImageLibrary library;
    SidecarReread sidecars(library, seams);
    library.assets.set({ empty, halfPlace, red, plain, gray, titled, still, far, done });
    std::optional<int> answer;
    sidecars.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 5);

    const ExtendedMetadata* e = test::itemOf(library, empty.id()).extendedMetadata();
    EXPECT_FALSE(e->sidecarUnreadable());
    // A sidecar with nothing in it clears the mark but leaves the name as it was, whereas half.nef
    // below, which got a rating, takes the new name.
    EXPECT_EQ(e->sidecarName(), QStringLiteral("before.xmp"));

    const ExtendedMetadata* h = test::itemOf(library, halfPlace.id()).extendedMetadata();
    EXPECT_FALSE(h->latitude());
    EXPECT_FALSE(h->longitude());
    EXPECT_EQ(h->rating(), 2);
    EXPECT_EQ(h->sidecarName(), QStringLiteral("half.xmp"));

    // The user's red stays, while the sidecar's blue is recorded separately in sidecarLabel.
    EXPECT_EQ(test::itemOf(library, red.id()).label(), LabelColor::red);
    EXPECT_EQ(test::itemOf(library, red.id()).extendedMetadata()->sidecarLabel(), 3);
    EXPECT_EQ(test::itemOf(library, plain.id()).label(), LabelColor::blue);
    // The sidecar's spelling "Gray" has to be understood as the colour grey.
    EXPECT_EQ(test::itemOf(library, gray.id()).label(), LabelColor::grey);
    EXPECT_EQ(test::itemOf(library, gray.id()).extendedMetadata()->sidecarLabel(), 9);

    // The sidecar of this item names no title, so the old one is kept; the next item's sidecar has
    // one and replaces it.
    EXPECT_EQ(test::itemOf(library, red.id()).extendedMetadata()->title(), QStringLiteral("Old title"));
    const ExtendedMetadata* t = test::itemOf(library, titled.id()).extendedMetadata();
    EXPECT_EQ(t->title(), QStringLiteral("New title"));
    EXPECT_EQ(t->city(), QStringLiteral("Lyon"));

    // A sidecar that still cannot be read keeps its mark.
    EXPECT_EQ(test::itemOf(library, still.id()).extendedMetadata()->sidecarUnreadable(),
        QStringLiteral("still.xmp"));
    const ExtendedMetadata* r = test::itemOf(library, far.id()).extendedMetadata();
    EXPECT_EQ(r->sidecarUnreadable(), QStringLiteral("far.xmp"));
    EXPECT_FALSE(r->rating());
    EXPECT_FALSE(test::itemOf(library, done.id()).extendedMetadata()->rating());
    // The stamp shows whether an item was touched: it is unchanged for the one that was not
    // reread, and new for the empty one even though that gained no field.
    EXPECT_EQ(test::itemOf(library, done.id()).metadataStamp(), done.metadataStamp());
    EXPECT_NE(test::itemOf(library, empty.id()).metadataStamp(), empty.metadataStamp());
}

TEST_F(SidecarRereadTest, ASidecarReadThatRunsOutIsGivenUpAndTheNextIsRead)
{
    // Which read outlasts the limit is decided here, not by the clock.
    std::vector<std::chrono::milliseconds> limits;
    seams.sidecarLimit = std::chrono::milliseconds(700);
    // Stands in for waiting on the read. False means that the limit ran out, true that the result
    // can be taken.
    seams.awaitSidecar = [&limits](const QString& rawPath, std::future<MediaFormats::SidecarRead>& read,
                             std::chrono::milliseconds limit) {
        limits.push_back(limit);
        if (rawPath.endsWith(QLatin1String("hung.nef")))
            return false;
        // The result must be there before true is returned, as true promises that it is ready.
        read.wait();
        return true;
    };
    auto unreadable = [](const char* name) {
        return [name](ExtendedMetadata& e) { e.setSidecarUnreadable(QString::fromLatin1(name)); };
    };
    const ImageAsset hung = test::readItem(file("hung.nef"), MediaKind::image, unreadable("hung.xmp"));
    m_folder.write(QStringLiteral("hung.xmp"), sidecar(QStringLiteral("xmp:Rating=\"1\"")));
    const ImageAsset fine = test::readItem(file("fine.nef"), MediaKind::image, unreadable("fine.xmp"));
    m_folder.write(QStringLiteral("fine.xmp"), sidecar(QStringLiteral("xmp:Rating=\"4\"")));
    ImageLibrary library;
    SidecarReread sidecars(library, seams);
    library.assets.set({ hung, fine });
    std::optional<int> answer;
    sidecars.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    // The sidecar files are on the start-up disk, which has no drive to give up on.
    EXPECT_EQ(*answer, 1);
    // Two waits, each with the full 700 ms: the limit holds for one sidecar and not for the run,
    // and the hung one is not tried a second time.
    EXPECT_EQ(limits, (std::vector<std::chrono::milliseconds>(2, std::chrono::milliseconds(700))));
    EXPECT_EQ(
        test::itemOf(library, hung.id()).extendedMetadata()->sidecarUnreadable(), QStringLiteral("hung.xmp"));
    // The file on disk does hold a rating of 1, but what a given-up read finds must not reach the
    // item.
    EXPECT_FALSE(test::itemOf(library, hung.id()).extendedMetadata()->rating());
    EXPECT_EQ(test::itemOf(library, fine.id()).extendedMetadata()->rating(), 4);
}

TEST_F(SidecarRereadTest, ASidecarReadThatHangsIsGivenUpAfterTheLimit)
{
    // The read never ends before the answer, so it outlasts any limit.
    auto gate = std::make_shared<std::atomic<bool>>(false);
    // The read goes on after the answer has come, so both flags are shared pointers copied into
    // the function: they live as long as the read needs them.
    auto hungDone = std::make_shared<std::atomic<bool>>(false);
    // Here the real wait is used. The gate stays closed until the answer is in, so a short limit
    // makes the test quick without making it depend on timing.
    seams.sidecarLimit = std::chrono::milliseconds(20);
    seams.readSidecar = [gate, hungDone](const QString& rawPath) {
        while (!*gate)
            std::this_thread::yield();
        // Reached only once the gate is open, which is after the item has been checked.
        MediaFormats::SidecarRead read = MediaFormats::readSidecar(rawPath);
        *hungDone = true;
        return read;
    };
    const ImageAsset hung = test::readItem(file("hung.nef"), MediaKind::image,
        [](ExtendedMetadata& e) { e.setSidecarUnreadable(QStringLiteral("hung.xmp")); });
    m_folder.write(QStringLiteral("hung.xmp"), sidecar(QStringLiteral("xmp:Rating=\"1\"")));
    ImageLibrary library;
    SidecarReread sidecars(library, seams);
    library.assets.set({ hung });
    std::optional<int> answer;
    sidecars.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 0);
    EXPECT_EQ(
        test::itemOf(library, hung.id()).extendedMetadata()->sidecarUnreadable(), QStringLiteral("hung.xmp"));
    // The read left behind ends before its folder and the process do.
    *gate = true;
    ASSERT_TRUE(test::waitUntil([&] { return hungDone->load(); }));
}

TEST_F(SidecarRereadTest, OnceAReadOnADriveRunsOutItsOtherSidecarsAreNotTried)
{
    QStringList reads;
    std::mutex readsLock;
    // Both drives answer when asked, so what stops the second file is the read that ran out and
    // not the look at the drive.
    seams.driveAnswers = [](const QString&) { return true; };
    seams.readSidecar = [&](const QString& rawPath) {
        // The read may run on another thread than the test, hence the lock, here and where the
        // list is compared.
        std::lock_guard guard(readsLock);
        reads << rawPath;
        return MediaFormats::SidecarRead {};
    };
    seams.awaitSidecar = [](const QString& rawPath, std::future<MediaFormats::SidecarRead>& read,
                             std::chrono::milliseconds) {
        // Waits even for the read that is then reported as run out. That way its path is in the
        // list, and no read is left using the test's local variables.
        read.wait();
        return !rawPath.endsWith(QLatin1String("a.nef"));
    };
    auto unreadable = [](ExtendedMetadata& e) { e.setSidecarUnreadable(QStringLiteral("x.xmp")); };
    ImageLibrary library;
    SidecarReread sidecars(library, seams);
    library.assets.set({ test::readItem(QStringLiteral("/mnt/share/a.nef"), MediaKind::image, unreadable),
        test::readItem(QStringLiteral("/mnt/share/b.nef"), MediaKind::image, unreadable),
        test::readItem(QStringLiteral("/mnt/other/c.nef"), MediaKind::image, unreadable) });
    std::optional<int> answer;
    sidecars.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    std::lock_guard guard(readsLock);
    // After a.nef ran out, b.nef on the same share is passed over, while c.nef on another drive is
    // still read. The paths need not exist, since the replaced read never opens them.
    EXPECT_EQ(
        reads, (QStringList { QStringLiteral("/mnt/share/a.nef"), QStringLiteral("/mnt/other/c.nef") }));
}

TEST_F(SidecarRereadTest, SidecarsOnADriveThatDoesNotAnswerAreNotRead)
{
    std::atomic<int> sidecarReads { 0 };
    // Counts the reads instead of doing them; the count has to stay at zero.
    seams.readSidecar = [&](const QString&) {
        ++sidecarReads;
        return MediaFormats::SidecarRead {};
    };
    QStringList probed;
    // Records which root was asked about and says that it does not answer. Both items lie under
    // /mnt/share, so that root may appear only once.
    seams.driveAnswers = [&](const QString& root) {
        probed << root;
        return false;
    };
    auto unreadable = [](ExtendedMetadata& e) { e.setSidecarUnreadable(QStringLiteral("x.xmp")); };
    ImageLibrary library;
    SidecarReread sidecars(library, seams);
    library.assets.set({ test::readItem(QStringLiteral("/mnt/share/a.nef"), MediaKind::image, unreadable),
        test::readItem(QStringLiteral("/mnt/share/b.nef"), MediaKind::image, unreadable) });
    std::optional<int> answer;
    sidecars.rereadUnreadableSidecars([&](int stored) { answer = stored; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 0);
    EXPECT_EQ(sidecarReads.load(), 0);
    // One look at the drive does for all its files.
    EXPECT_EQ(probed, QStringList { QStringLiteral("/mnt/share") });
    // Nothing was read, so the marks have to stay as they were.
    for (const ImageAsset& item : library.assets.get())
        EXPECT_EQ(item.extendedMetadata()->sidecarUnreadable(), QStringLiteral("x.xmp"));
}

} // namespace
} // namespace vt
