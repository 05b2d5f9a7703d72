#include "platform/FileNameText.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

TEST(FileNameTextTest, NamesThatAreNotUtf8AreNotText)
{
    struct Case {
        QByteArray name;
        bool text;
    };
    for (const Case& c : { Case { "plain.jpg", true }, Case { "caf\xc3\xa9.jpg", true },
             Case { "x\xef\xbf\xbd.jpg", true }, Case { "bad\xff\xfe.jpg", false },
             Case { "caf\xe9.jpg", false }, Case { "\xed\xa0\x80.jpg", false } })
        EXPECT_EQ(FileNameText::isText(c.name), c.text) << c.name.toHex().constData();
}

TEST(FileNameTextTest, AShownPathStandsForTheEntryWhoseNameIsNotText)
{
    test::TempFolder folder;
    const QByteArray root = QFile::encodeName(folder.path());
    auto make = [&](const QByteArray& relative, bool directory) {
        const QByteArray path = root + '/' + relative;
        return directory ? ::mkdir(path.constData(), 0700) == 0
                         : ::close(::creat(path.constData(), 0600)) == 0;
    };
    ASSERT_TRUE(make("bad\xff\xfe.jpg", false));
    ASSERT_TRUE(make("caf\xe9.jpg", false));
    ASSERT_TRUE(make("odd\xff", true));
    ASSERT_TRUE(make("odd\xff/inside.jpg", false));
    ASSERT_TRUE(make("fine\xef\xbf\xbd.jpg", false)); // valid UTF-8 for U+FFFD
    // A real name that shows as the bad one does: which of the two is meant cannot be told.
    ASSERT_TRUE(make("bad\xef\xbf\xbd\xef\xbf\xbd.jpg", false));

    const auto shown = [&](const QByteArray& relative) { return QFile::decodeName(root + '/' + relative); };
    EXPECT_TRUE(FileNameText::standsForUndecodable(shown("bad\xff\xfe.jpg")));
    EXPECT_TRUE(FileNameText::standsForUndecodable(shown("caf\xe9.jpg")));
    EXPECT_TRUE(FileNameText::standsForUndecodable(shown("odd\xff")));
    EXPECT_TRUE(FileNameText::standsForUndecodable(shown("odd\xff/inside.jpg")));
    // A real name with U+FFFD in it, a name that is gone, and plain names do not.
    EXPECT_FALSE(FileNameText::standsForUndecodable(shown("fine\xef\xbf\xbd.jpg")));
    EXPECT_FALSE(FileNameText::standsForUndecodable(shown("gone\xff.jpg")));
    EXPECT_FALSE(FileNameText::standsForUndecodable(shown("odd\xff/gone.jpg")));
    EXPECT_FALSE(FileNameText::standsForUndecodable(folder.path()));
}

} // namespace
} // namespace vt
