#include "fileops/TrashWork.h"

#include <gtest/gtest.h>

#include <functional>

namespace vt {
namespace {

// The flag is up while any step of a work holds it, and a work that ends
// without lowering it (its callbacks dropped) lowers it with its last owner.
TEST(TrashWorkTest, TheFlagIsUpExactlyWhileAWorkHoldsIt)
{
    ASSERT_FALSE(TrashWork::running());
    {
        std::shared_ptr<TrashWork::Hold> hold = TrashWork::hold();
        EXPECT_TRUE(TrashWork::running());
        std::function<void()> step = [hold] { hold->release(); };
        std::function<void()> other = [hold] { };
        hold.reset();
        other = nullptr; // one step dropped: the others still hold it
        EXPECT_TRUE(TrashWork::running());
        step = nullptr; // the last one dropped without running
        EXPECT_FALSE(TrashWork::running());
    }

    // A hold released early does nothing more at its end, though another
    // work raised the flag since.
    std::shared_ptr<TrashWork::Hold> first = TrashWork::hold();
    first->release();
    EXPECT_FALSE(TrashWork::running());
    std::shared_ptr<TrashWork::Hold> second = TrashWork::hold();
    first.reset();
    EXPECT_TRUE(TrashWork::running());
    second->release();
    second->release();
    EXPECT_FALSE(TrashWork::running());
}

} // namespace
} // namespace vt
