/*
 * Checks that VideoPresence gives the same answer as a plain search for a video, while reading few
 * items when little has changed. One object is kept through a series of steps, since each answer
 * builds on what the one before left behind, and the difference of a running counter gives the
 * cost of a step. The first test passes in lists; the second passes in a library, which can also
 * say where its items changed.
 */
#include "content/VideoPresence.h"
#include "library/ImageLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vt {
namespace {

// Every item gets a new UUID, so items of two calls are never the same ones.
QList<ImageAsset> pictures(qsizetype n)
{
    QList<ImageAsset> items;
    items.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QString path = QStringLiteral("/photos/p%1.jpg").arg(i);
        items.append(ImageAsset(QUuid::createUuid(), path, ImageAsset::extensionOf(path)));
    }
    return items;
}

// The reference answer: a search from the front that remembers nothing between calls.
bool plainly(const QList<ImageAsset>& items)
{
    return std::any_of(items.cbegin(), items.cend(),
        [](const ImageAsset& item) { return item.mediaKind() == MediaKind::video; });
}

TEST(VideoPresenceTest, AChangedListIsReadOnlyWhereItsItemsChanged)
{
    constexpr qsizetype kCount = 20000;
    QList<ImageAsset> items = pictures(kCount);
    VideoPresence videos;
    EXPECT_FALSE(videos.anyVideo(items));
    // With nothing to compare against, the first question reads each item once.
    EXPECT_EQ(videos.itemsRead(), kCount);

    struct Step {
        const char* what;
        std::function<void(QList<ImageAsset>&)> change;
        // An upper bound, not an exact count.
        qsizetype mostRead;
    };
    // The steps build on each other, so their order matters: the videos set at 15000 and 100 are
    // later taken away again. When the one at 100 goes, the search may run on from there to the
    // end, at most 20000 - 100 = 19900 reads.
    const QList<Step> steps {
        { "the same list", [](QList<ImageAsset>&) {}, 0 },
        { "a copy of the list", [](QList<ImageAsset>& l) { l.detach(); }, 0 },
        { "three pictures changed",
            [](QList<ImageAsset>& l) {
                for (qsizetype i : { 5, 9000, 19999 })
                    l[i].setMediaKind(MediaKind::image);
            },
            3 },
        { "a video near the end", [](QList<ImageAsset>& l) { l[15000].setMediaKind(MediaKind::video); }, 1 },
        { "a picture changed after the video",
            [](QList<ImageAsset>& l) { l[17000].setMediaKind(MediaKind::image); }, 1 },
        { "a video before it", [](QList<ImageAsset>& l) { l[100].setMediaKind(MediaKind::video); }, 1 },
        { "the first video no more", [](QList<ImageAsset>& l) { l[100].setMediaKind(MediaKind::image); },
            kCount - 100 },
        { "the last video no more", [](QList<ImageAsset>& l) { l[15000].setMediaKind(MediaKind::image); },
            kCount },
        { "an item more, a video",
            [](QList<ImageAsset>& l) {
                // A list of another length may be read from the start again, here 20001 items.
                l.append(pictures(1));
                l.last().setMediaKind(MediaKind::video);
            },
            kCount + 1 },
        { "an item fewer", [](QList<ImageAsset>& l) { l.removeLast(); }, kCount },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(items);
        const qsizetype before = videos.itemsRead();
        // This call does the reading that the next line measures, so the two cannot change places.
        EXPECT_EQ(videos.anyVideo(items), plainly(items));
        EXPECT_LE(videos.itemsRead() - before, step.mostRead);
    }
}

// Asked about the library's items, only the positions its trail names are
// visited: a slice of a large catalog is not compared item by item. An
// assignment the trail does not know is compared as before.
TEST(VideoPresenceTest, TheLibrarysItemsAreVisitedOnlyWhereItsTrailSaysTheyChanged)
{
    constexpr qsizetype kCount = 20000;
    ImageLibrary library;
    library.assets.set(pictures(kCount));
    VideoPresence videos;
    EXPECT_FALSE(videos.anyVideo(library));

    struct Step {
        const char* what;
        std::function<void(QList<ImageAsset>&)> change;
        qsizetype mostVisited;
    };
    // The bounds are tighter than for plain lists. A label at 17000 costs no visit, because the
    // video at 15000 already settles the answer. When the video at 100 goes, the search ends at
    // the next one: 15000 - 100 + 1 = 14901 visits. When that goes too, only 15000 to 19999
    // remain, 5000 visits.
    const QList<Step> steps {
        { "three pictures changed",
            [](QList<ImageAsset>& l) {
                for (qsizetype i : { 5, 9000, 19999 })
                    l[i].setLabel(LabelColor::red);
            },
            3 },
        { "a video near the end", [](QList<ImageAsset>& l) { l[15000].setMediaKind(MediaKind::video); }, 1 },
        { "a picture changed after the video",
            [](QList<ImageAsset>& l) { l[17000].setLabel(LabelColor::blue); }, 0 },
        { "a video before it", [](QList<ImageAsset>& l) { l[100].setMediaKind(MediaKind::video); }, 1 },
        { "the first video no more", [](QList<ImageAsset>& l) { l[100].setMediaKind(MediaKind::image); },
            15000 - 100 + 1 },
        { "the last video no more", [](QList<ImageAsset>& l) { l[15000].setMediaKind(MediaKind::image); },
            kCount - 15000 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Changed on a copy and set back as a whole, unlike the change in place after the loop.
        QList<ImageAsset> items = library.assets.get();
        step.change(items);
        library.assets.set(std::move(items));
        const qsizetype before = videos.itemsVisited();
        EXPECT_EQ(videos.anyVideo(library), plainly(library.assets.get()));
        EXPECT_LE(videos.itemsVisited() - before, step.mostVisited);
    }

    // Changed in place, the trail cannot tell: every item is compared, and the video is found.
    library.assets.modify([](QList<ImageAsset>& all) { all[7].setMediaKind(MediaKind::video); });
    const qsizetype before = videos.itemsVisited();
    EXPECT_TRUE(videos.anyVideo(library));
    // A lower bound this time: the items 0 to 6 must be passed before the video at 7 is reached.
    EXPECT_GE(videos.itemsVisited() - before, 7);
    library.assets.modify([](QList<ImageAsset>& all) { all[7].setMediaKind(MediaKind::image); });
    EXPECT_FALSE(videos.anyVideo(library));
}

} // namespace
} // namespace vt
