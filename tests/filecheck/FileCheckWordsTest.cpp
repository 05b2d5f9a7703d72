#include "filecheck/FileCheckWords.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(FileCheckWordsTest, FilesMovedBackAreNamedOrCountedInTheUsersNumbers)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        qsizetype count;
        QString text;
    } cases[] = {
        { 1, QStringLiteral("“a.jpg” was moved back to where it was; the catalog follows it.") },
        { 2, QStringLiteral("2 files were moved back to where they were; the catalog follows them.") },
        { 1200, QStringLiteral("1.200 files were moved back to where they were; the catalog follows them.") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileCheckWords::movedBack(c.count, QStringLiteral("a.jpg")), c.text);
    QLocale::setDefault(before);
}

} // namespace
} // namespace vt
