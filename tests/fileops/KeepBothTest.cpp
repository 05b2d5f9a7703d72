#include "fileops/KeepBoth.h"

#include "FileOpsFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Kind = KeepBoth::Kind;

const KeepBoth::Case one { "/p/Trip/a.jpg", "/p/Trip/a 2.jpg", "/q/Out/b.jpg" };
const KeepBoth::Case two { "/p/Trip/c.jpg", "/p/Trip/c 2.jpg", "/q/Out/c.jpg" };

struct SingleCase {
    const char* name;
    Kind kind;
    bool forward;
    const char* first;
    const char* second;
};

class KeepBothSingle : public testing::TestWithParam<SingleCase> { };

TEST_P(KeepBothSingle, NamesTheClashAndTheChoice)
{
    const SingleCase c = GetParam();
    const FilePrompts::Alert alert = KeepBoth::alert({ one }, c.kind, c.forward);
    EXPECT_EQ(alert.message,
        QStringLiteral("An item named \u201Ca.jpg\u201D already exists in the folder \u201CTrip\u201D."));
    EXPECT_EQ(alert.buttons, (QStringList { QString::fromUtf8(c.first), QString::fromUtf8(c.second) }));
    EXPECT_EQ(alert.escapeIndex, 1);
    if (c.kind == Kind::trash) {
        EXPECT_EQ(alert.informative,
            QStringLiteral(
                "The file in the Trash will be put back in \u201CTrip\u201D as \u201Ca 2.jpg\u201D. The "
                "other file will not be changed."));
    } else {
        EXPECT_EQ(alert.informative, QStringLiteral("The other file will not be changed."));
    }
}

INSTANTIATE_TEST_SUITE_P(All, KeepBothSingle,
    testing::Values(SingleCase { "rename", Kind::rename, false, "Rename to \u201Ca 2.jpg\u201D",
                        "Keep as \u201Cb.jpg\u201D" },
        SingleCase {
            "moveForward", Kind::move, true, "Move as \u201Ca 2.jpg\u201D", "Leave in \u201COut\u201D" },
        SingleCase {
            "moveBack", Kind::move, false, "Move Back as \u201Ca 2.jpg\u201D", "Leave in \u201COut\u201D" },
        SingleCase { "trash", Kind::trash, false, "Put Back as \u201Ca 2.jpg\u201D", "Leave in Trash" }),
    [](const auto& info) { return std::string(info.param.name); });

struct ManyCase {
    const char* name;
    Kind kind;
    bool forward;
    const char* verb;
    const char* second;
};

class KeepBothMany : public testing::TestWithParam<ManyCase> { };

TEST_P(KeepBothMany, CountsTheClashesAndShowsTheFirstFreeName)
{
    const ManyCase c = GetParam();
    const FilePrompts::Alert alert = KeepBoth::alert({ one, two }, c.kind, c.forward);
    EXPECT_EQ(alert.message, QStringLiteral("2 items with these names already exist in their folders."));
    EXPECT_EQ(alert.informative,
        QStringLiteral("They will be ") + QString::fromUtf8(c.verb)
            + QStringLiteral(" with a number added (for example \u201Ca 2.jpg\u201D). The other files will "
                             "not be changed."));
    EXPECT_EQ(alert.buttons, (QStringList { "Keep Both", QString::fromUtf8(c.second) }));
}

INSTANTIATE_TEST_SUITE_P(All, KeepBothMany,
    testing::Values(ManyCase { "renameBack", Kind::rename, false, "put back", "Leave as They Are" },
        ManyCase { "renameForward", Kind::rename, true, "renamed", "Leave as They Are" },
        ManyCase { "moveForward", Kind::move, true, "moved", "Leave as They Are" },
        ManyCase { "trash", Kind::trash, false, "put back", "Leave in Trash" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeepBothTest, AnswersOnlyTheFirstButtonAsYes)
{
    test::ScriptedPrompts prompts;
    EXPECT_TRUE(KeepBoth::ask(prompts, {}, Kind::move, true));
    EXPECT_TRUE(prompts.asked.isEmpty());
    prompts.answers = { 1, -1, 0 };
    EXPECT_FALSE(KeepBoth::ask(prompts, { one }, Kind::move, true));
    EXPECT_FALSE(KeepBoth::ask(prompts, { one }, Kind::move, true));
    EXPECT_TRUE(KeepBoth::ask(prompts, { one }, Kind::move, true));
}

} // namespace
} // namespace vt
