/*
 * Pins the message shown for each of five refused kinds of name, including the curly quotes and
 * apostrophe.
 */
#include "edits/InputSafetyWords.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Refusal = InputSafety::NameCheck::Refusal;

TEST(InputSafetyWordsTest, MessagesAreTheFiveRefusals)
{
    EXPECT_EQ(InputSafetyWords::refusal(Refusal::directionCharacters),
        QStringLiteral("Names cannot contain characters that change the text\u2019s direction."));
    EXPECT_EQ(InputSafetyWords::refusal(Refusal::emptyName), QStringLiteral("The name cannot be empty."));
    EXPECT_EQ(
        InputSafetyWords::refusal(Refusal::slash), QStringLiteral("Names cannot contain \u201c/\u201d."));
    EXPECT_EQ(InputSafetyWords::refusal(Refusal::leadingDot),
        QStringLiteral("Names cannot begin with \u201c.\u201d: the file would be hidden."));
    EXPECT_EQ(InputSafetyWords::refusal(Refusal::tooLong),
        QStringLiteral("That name is too long. Please use a shorter name."));
    // A name that is not refused gives no text. QString compares null and empty as equal, so
    // either would pass here.
    EXPECT_EQ(InputSafetyWords::refusal(Refusal::none), QString());
}

} // namespace
} // namespace vt
