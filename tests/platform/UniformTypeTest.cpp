/*
 * Checks the lookup from a MIME type name to a single file extension without its dot, for plain
 * names, an alias and names that yield nothing.
 */
#include "platform/UniformType.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(UniformTypeTest, PreferredExtensions)
{
    EXPECT_EQ(UniformType::preferredExtension(QStringLiteral("image/jpeg")), QStringLiteral("jpg"));
    EXPECT_EQ(UniformType::preferredExtension(QStringLiteral("image/png")), QStringLiteral("png"));
    EXPECT_EQ(UniformType::preferredExtension(QStringLiteral("application/pdf")), QStringLiteral("pdf"));
    // An alias resolves to its type.
    EXPECT_EQ(UniformType::preferredExtension(QStringLiteral("image/pjpeg")), QStringLiteral("jpg"));
}

TEST(UniformTypeTest, UnknownNamesAndTypesWithoutExtensions)
{
    EXPECT_EQ(UniformType::preferredExtension(QString()), std::nullopt);
    EXPECT_EQ(UniformType::preferredExtension(QStringLiteral("no/such-type")), std::nullopt);
    // This is a standard MIME type, yet it answers nullopt just as an unknown name does, so
    // nullopt alone does not mean the name is unknown.
    EXPECT_EQ(UniformType::preferredExtension(QStringLiteral("application/octet-stream")), std::nullopt);
}

} // namespace
} // namespace vt
