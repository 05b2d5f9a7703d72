#include "library/PaneSections.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(PaneSectionsTest, SectionTitles)
{
    const QStringList expected { "Media Info", "Photo EXIF", "Annotations", "People", "Keywords",
        "Categories", "Scenes", "Subject Codes", "Description" };
    EXPECT_EQ(PaneSections::sectionTitles(), expected);
    EXPECT_EQ(PaneSections::allSectionTitles(), QSet<QString>(expected.cbegin(), expected.cend()));
}

} // namespace
} // namespace vt
