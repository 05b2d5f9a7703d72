#include "platform/StrictUtf8.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// Only bytes that are UTF-8 throughout give a text; a cut sequence at the end
// is as bad as a wrong one.
TEST(StrictUtf8Test, WholeOrNothing)
{
    EXPECT_EQ(StrictUtf8::decode(QByteArrayView("caf\xC3\xA9")), QStringLiteral("caf\u00E9"));
    EXPECT_EQ(StrictUtf8::decode(QByteArrayView("")), QString());
    EXPECT_EQ(StrictUtf8::decode(QByteArrayView("a\0b", 3)), QString(QStringLiteral("a")) + QChar(0) + u'b');
    EXPECT_FALSE(StrictUtf8::decode(QByteArrayView("caf\xC3")));
    EXPECT_FALSE(StrictUtf8::decode(QByteArrayView("\xFF"
                                                   "abc")));
    EXPECT_FALSE(StrictUtf8::decode(QByteArrayView("\xC0\xAF")));
}

} // namespace
} // namespace vt
