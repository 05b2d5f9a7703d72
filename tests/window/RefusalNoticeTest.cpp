/*
 * Checks how a refusal notice is silenced by kind, either for the running session or for good. The
 * session's choices sit in one shared object, which is cleared before and after each test, while
 * the lasting ones go to a defaults file in a temporary folder.
 */
#include "window/RefusalNotice.h"

#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

class RefusalNoticeTest : public ::testing::Test {
protected:
    // The folder has to be declared before the defaults, because members are built in order and
    // the defaults take their path from it.
    test::TempFolder folder;
    UserDefaults defaults { folder.file(QStringLiteral("defaults.json")) };
    void SetUp() override { RefusalNotice::thisSession().clear(); }
    void TearDown() override { RefusalNotice::thisSession().clear(); }
};

TEST_F(RefusalNoticeTest, KindsReadOnlyTheirExactNames)
{
    EXPECT_EQ(RefusalNotice::kindFromRawValue(QStringLiteral("tzCantCheckMap")),
        RefusalNotice::Kind::tzCantCheckMap);
    // One letter too many and a capital in place of a small letter are both turned away: the whole
    // name must match, case included.
    EXPECT_EQ(RefusalNotice::kindFromRawValue(QStringLiteral("tzCantCheckMapX")), std::nullopt);
    EXPECT_EQ(RefusalNotice::kindFromRawValue(QStringLiteral("TZCantCheckMap")), std::nullopt);
    EXPECT_EQ(RefusalNotice::key(RefusalNotice::Kind::movedToDrive),
        QStringLiteral("VT.suppressRefusalResult.movedToDrive"));
    EXPECT_EQ(RefusalNotice::allKeys().size(), 7);
    EXPECT_EQ(RefusalNotice::allKeys().first(), QStringLiteral("VT.suppressRefusalResult.embed"));
}

TEST_F(RefusalNoticeTest, TheChoiceSilencesOneKindForItsScope)
{
    using Kind = RefusalNotice::Kind;
    // The box off changes nothing, whichever scope was picked.
    RefusalNotice::apply({ false, true }, Kind::embed, defaults);
    EXPECT_FALSE(RefusalNotice::isSuppressed(Kind::embed, defaults));

    // Ticked, but not for good: the session silences this kind while the stored key stays false.
    RefusalNotice::apply({ true, false }, Kind::embed, defaults);
    EXPECT_TRUE(RefusalNotice::isSuppressed(Kind::embed, defaults));
    EXPECT_FALSE(RefusalNotice::isSuppressed(Kind::rebuild, defaults));
    EXPECT_FALSE(defaults.boolValue(RefusalNotice::key(Kind::embed)));
    // A new run forgets it.
    RefusalNotice::thisSession().clear();
    EXPECT_FALSE(RefusalNotice::isSuppressed(Kind::embed, defaults));

    // With the second value true the choice is written to the defaults, so clearing the session no
    // longer brings the notice back.
    RefusalNotice::apply({ true, true }, Kind::outside, defaults);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("VT.suppressRefusalResult.outside")));
    RefusalNotice::thisSession().clear();
    EXPECT_TRUE(RefusalNotice::isSuppressed(Kind::outside, defaults));
    EXPECT_FALSE(RefusalNotice::isSuppressed(Kind::movedToDrive, defaults));
}

} // namespace
} // namespace vt
