/*
 * Checks path handling that works on the text alone, without asking the file system. Canonical
 * form settles slashes, "." and ".."; the inside test brings both its paths to that form before
 * comparing them; the three functions for pieces take the text as it stands, doubled slashes
 * included.
 */
#include "platform/PathText.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

struct CanonicalCase {
    const char* input;
    const char* expected;
};

TEST(PathTextTest, CanonicalFormTable)
{
    // A ".." takes away the piece before it. In "/a/b/../../.." the first two remove b and a, and
    // the third is dropped at the root, giving "/". A relative path keeps what it cannot resolve:
    // in "a/../../b" the first removes a, the second stays, giving "../b". A path used up this way
    // becomes ".", while an empty one stays empty.
    const CanonicalCase cases[] = {
        { "", "" },
        { "/", "/" },
        { "//a//b/", "/a/b" },
        { "a/b/", "a/b" },
        { "/..", "/" },
        { "/../..", "/" },
        { "/../a", "/a" },
        { "/a/b/../../..", "/" },
        { ".", "." },
        { "./", "." },
        { "a/..", "." },
        { "a/../..", ".." },
        { "../../a", "../../a" },
        { "a/../../b", "../b" },
        { "../a/./b/../c", "../a/c" },
        { "/a/.../b", "/a/.../b" },
        { "/a/.name/b c", "/a/.name/b c" },
        { "/Volumes/Photos/2024/./x.jpg", "/Volumes/Photos/2024/x.jpg" },
        // Paths already canonical, and ones a piece away from it.
        { "a", "a" },
        { "/a/b.jpg", "/a/b.jpg" },
        { "/a/b..", "/a/b.." },
        { "/a/..b/.c", "/a/..b/.c" },
        { "/.", "/" },
        { "/a/.", "/a" },
        { "/a/..", "/" },
        { "a//b", "a/b" },
        { "..", ".." },
        { "//", "/" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathText::canonical(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << "input: \"" << c.input << "\"";
}

TEST(PathTextTest, NoCaseFoldingOrNormalisation)
{
    // Both show the same letter, once as one code point and once as "e" with a combining accent.
    // Linux file systems commonly keep these as two names, so making them equal would mix up two
    // files.
    const QString composed = QStringLiteral("/a/\u00e9");
    const QString decomposed = QStringLiteral("/a/e\u0301");
    EXPECT_NE(PathText::canonical(composed), PathText::canonical(decomposed));
    EXPECT_NE(PathText::canonical(QStringLiteral("/A")), PathText::canonical(QStringLiteral("/a")));
    // "~" is an ordinary name here and is not replaced by the home folder.
    EXPECT_EQ(PathText::canonical(QStringLiteral("~/x")), QStringLiteral("~/x"));
}

TEST(PathTextTest, InsideTestsCompareWholeComponents)
{
    // A folder counts as inside itself.
    EXPECT_TRUE(PathText::isInside(QStringLiteral("/a/b"), QStringLiteral("/a/b")));
    EXPECT_TRUE(PathText::isInside(QStringLiteral("/a/b/c.jpg"), QStringLiteral("/a/b")));
    EXPECT_TRUE(PathText::isInside(QStringLiteral("/a/b/c.jpg"), QStringLiteral("/a/b/")));
    // The first becomes "/a/b/c" and the second "/a/b", so it is inside, although the raw texts do
    // not begin alike.
    EXPECT_TRUE(PathText::isInside(QStringLiteral("/a/x/../b/c"), QStringLiteral("/a//b")));
    // "/a/bc" does begin with the text "/a/b", but the match ends in the middle of a name.
    EXPECT_FALSE(PathText::isInside(QStringLiteral("/a/bc"), QStringLiteral("/a/b")));
    EXPECT_FALSE(PathText::isInside(QStringLiteral("/a/b/../c"), QStringLiteral("/a/b")));
    EXPECT_FALSE(PathText::isInside(QStringLiteral("/a"), QStringLiteral("/a/b")));
    // The root already ends in a slash, so a comparison that adds one to the folder would look for
    // "//" and find nothing inside it.
    EXPECT_TRUE(PathText::isInside(QStringLiteral("/anything"), QStringLiteral("/")));
}

// The pieces of a path taken as text: a slash at the end, the root and a path
// without a slash are where the three differ.
TEST(PathTextTest, PiecesOfAPath)
{
    // In "/a/b/" nothing follows the last slash, so the last component is empty, while the name
    // passes over slashes at the end and gives "b". The folder is what stands before the last
    // slash, so "/a/b//" loses one slash and gives "/a/b/". Where nothing stands before it, or
    // there is no slash, the folder is "/".
    const struct {
        const char* path;
        const char* last;
        const char* name;
        const char* folder;
    } cases[] = {
        { "/a/b.jpg", "b.jpg", "b.jpg", "/a" },
        { "/a/b/", "", "b", "/a/b" },
        { "/a/b//", "", "b", "/a/b/" },
        { "/b.jpg", "b.jpg", "b.jpg", "/" },
        { "b.jpg", "b.jpg", "b.jpg", "/" },
        { "a/b", "b", "b", "a" },
        { "/", "", "", "/" },
        { "//", "", "", "/" },
        { "", "", "", "/" },
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(PathText::lastComponent(path), QString::fromUtf8(c.last)) << c.path;
        EXPECT_EQ(PathText::nameOf(path), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(PathText::folderOf(path), QString::fromUtf8(c.folder)) << c.path;
    }
}

} // namespace
} // namespace vt
