#include "platform/TextTrim.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Line-based texts trim plain spaces and tabs only: a no-break space or a line
// break at either end is part of the text.
TEST(TextTrimTest, SpacesAndTabsOnly)
{
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        { QString(), QString() },
        { QStringLiteral(" \t "), QString() },
        { QStringLiteral("\t a b \t"), QStringLiteral("a b") },
        { QStringLiteral("a\t"), QStringLiteral("a") },
        { QStringLiteral(" \u00A0a\u00A0 "), QStringLiteral("\u00A0a\u00A0") },
        { QStringLiteral(" \na\r\n "), QStringLiteral("\na\r\n") },
        { QStringLiteral("\u2003a"), QStringLiteral("\u2003a") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextTrim::spacesAndTabs(c.input), c.expected) << c.input.toStdString();
}

} // namespace
} // namespace vt
