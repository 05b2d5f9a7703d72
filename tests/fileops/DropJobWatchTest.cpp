#include "fileops/DropJobWatch.h"

#include "library/ImageLibrary.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(DropJobWatchTest, MoveWorkShowsAsAMoveUntilItsMakerEndsIt)
{
    ImageLibrary library;
    library.finishedCount.set(FinishedCount {});
    auto work = std::make_shared<ImageLibrary::MoveWork>(30, QStringLiteral("undo"));
    {
        std::lock_guard guard(work->lock);
        work->done = 5;
    }
    DropJobWatch::showMoveWork(library, work);
    EXPECT_EQ(library.dropProgress.get(), (DropProgress { true, 5, 30 }));
    // A new progress line takes the place of an old finished count.
    EXPECT_FALSE(library.finishedCount.get());
    DropJobWatch::endMoveWork(library, std::make_shared<ImageLibrary::MoveWork>(1, QString()));
    EXPECT_TRUE(library.dropProgress.get());
    DropJobWatch::endMoveWork(library, work);
    EXPECT_FALSE(library.moveWork.get());
    EXPECT_FALSE(library.dropProgress.get());
}

} // namespace
} // namespace vt
