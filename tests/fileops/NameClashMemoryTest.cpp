#include "fileops/NameClashMemory.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using namespace vt::test;

class NameClashMemoryTest : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(folder.file("Defaults.json"));
    void SetUp() override { NameClashMemory::forget(*defaults); }
    void TearDown() override { NameClashMemory::forget(*defaults); }
};

TEST_F(NameClashMemoryTest, ForGoodSurvivesARestartAndUntilQuitWinsWhileRunning)
{
    NameClashMemory::remember(ClashAnswer::replace, true, *defaults);
    defaults->sync();
    defaults = std::make_unique<UserDefaults>(folder.file("Defaults.json"));
    EXPECT_EQ(NameClashMemory::remembered(*defaults), ClashAnswer::replace);

    NameClashMemory::remember(ClashAnswer::keepBoth, false, *defaults);
    EXPECT_EQ(NameClashMemory::remembered(*defaults), ClashAnswer::keepBoth);
    EXPECT_EQ(defaults->string(QString::fromLatin1(NameClashMemory::key)), QStringLiteral("replace"));

    // The reset of warnings forgets both.
    NameClashMemory::forget(*defaults);
    EXPECT_FALSE(NameClashMemory::remembered(*defaults));
}

TEST_F(NameClashMemoryTest, StopAndOtherTextsAreNeverAnAnswer)
{
    NameClashMemory::remember(ClashAnswer::stop, true, *defaults);
    NameClashMemory::remember(ClashAnswer::stop, false, *defaults);
    EXPECT_FALSE(NameClashMemory::remembered(*defaults));
    for (const char* stored : { "stop", "Replace", "" }) {
        defaults->set(QString::fromLatin1(NameClashMemory::key), PlistValue(QString::fromUtf8(stored)));
        EXPECT_FALSE(NameClashMemory::remembered(*defaults)) << stored;
    }
}

} // namespace
} // namespace vt
