#include "platform/NumberedName.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// The number goes before the last extension; a leading dot or a dot at the
// end is part of the name, not an extension.
TEST(NumberedNameTest, NumberGoesBeforeTheExtension)
{
    const struct {
        const char* name;
        const char* base;
        const char* extension;
        const char* second;
    } cases[] = {
        { "IMG_0001.JPG", "IMG_0001", "JPG", "IMG_0001 2.JPG" },
        { "notes", "notes", "", "notes 2" },
        { "x.tar.gz", "x.tar", "gz", "x.tar 2.gz" },
        { ".hidden", ".hidden", "", ".hidden 2" },
        { "a.", "a.", "", "a. 2" },
        { "Trip .jpg", "Trip ", "jpg", "Trip  2.jpg" },
        { "", "", "", " 2" },
    };
    for (const auto& c : cases) {
        const NumberedName::Parts parts = NumberedName::split(QString::fromUtf8(c.name));
        EXPECT_EQ(parts.base, QString::fromUtf8(c.base)) << c.name;
        EXPECT_EQ(parts.extension, QString::fromUtf8(c.extension)) << c.name;
        EXPECT_EQ(NumberedName::join(parts, 2), QString::fromUtf8(c.second)) << c.name;
    }
    EXPECT_EQ(NumberedName::join({ QStringLiteral("IMG"), QStringLiteral("JPG") }, 12),
        QStringLiteral("IMG 12.JPG"));
}

} // namespace
} // namespace vt
