#include "slideshow/SlideshowMusicList.h"

#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(SlideshowMusicList, PlayableShownAudioInShownOrder)
{
    ImageLibrary library;
    auto audio = [](const char* name, std::optional<bool> playable = std::nullopt) {
        return test::picture(
            QString::fromUtf8(name), [playable](ExtendedMetadata& e) { e.setAudioPlayable(playable); },
            std::nullopt, MediaKind::audio);
    };
    const ImageAsset one = audio("1.mp3");
    const ImageAsset photo = test::picture(QStringLiteral("p.jpg"));
    const ImageAsset unplayable = audio("bad.mp3", false);
    const ImageAsset missing = audio("missing.mp3");
    const ImageAsset trashed = audio("trashed.mp3");
    const ImageAsset offline = audio("offline.mp3");
    const ImageAsset cloud = audio("cloud.mp3");
    const ImageAsset changed = audio("changed.mp3");
    const ImageAsset two = audio("2.mp3", true);
    library.assets.set({ one, photo, unplayable, missing, trashed, offline, cloud, changed, two });
    library.missingIDs.set({ missing.id() });
    library.changedIDs.set({ changed.id() });
    library.fileNotes.set({ { trashed.id(), FileNote::inTrash() },
        { offline.id(), FileNote::offline("Disk") }, { cloud.id(), FileNote::cloudOnly() } });

    EXPECT_EQ(SlideshowMusicList::tracks(library), (QStringList { one.path(), cloud.path(), two.path() }));
}

} // namespace
} // namespace vt
