#include "find/PathIndex.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Index = PathIndex<int>;

QSet<int> lookup(const Index& index, std::initializer_list<const char*> paths)
{
    QSet<QString> set;
    for (const char* path : paths)
        set.insert(QString::fromUtf8(path));
    return index.matches(set);
}

TEST(PathIndexTest, FindsAPathAndEverythingInsideItAsAFolder)
{
    const Index index(QList<QPair<int, QString>> { { 1, QStringLiteral("/Photos/Trip") },
        { 2, QStringLiteral("/Photos/Trip/a.jpg") }, { 3, QStringLiteral("/Photos/Trip/deep/b.jpg") },
        { 4, QStringLiteral("/Photos/Trip 2/a.jpg") }, { 5, QStringLiteral("/Photos/Tripod.jpg") },
        { 6, QStringLiteral("/Photos/a.jpg") }, { 7, QStringLiteral("/Photos/a.jpg") },
        { 8, QStringLiteral("/Other/Trip/") }, { 9, QStringLiteral("/") } });
    EXPECT_EQ(lookup(index, { "/Photos/Trip" }), (QSet<int> { 1, 2, 3 }));
    EXPECT_EQ(lookup(index, { "/Photos/Trip/" }), (QSet<int> { 1, 2, 3 }));
    EXPECT_EQ(lookup(index, { "/Other/Trip" }), QSet<int> { 8 });
    EXPECT_EQ(lookup(index, { "/Photos/a.jpg" }), (QSet<int> { 6, 7 }));
    EXPECT_EQ(lookup(index, { "/photos/a.jpg" }), QSet<int> {});
    EXPECT_EQ(lookup(index, { "/" }), QSet<int> { 9 });
    EXPECT_EQ(lookup(index, { "/Photos/Trip", "/Photos/Trip/a.jpg" }), (QSet<int> { 1, 2, 3 }));
    EXPECT_EQ(lookup(index, {}), QSet<int> {});
    EXPECT_TRUE(Index(QList<QPair<int, QString>> {}).matches({ QStringLiteral("/") }).isEmpty());
}

TEST(PathIndexTest, KeysDropOneSlashAndComposeAccents)
{
    EXPECT_EQ(Index::key(QStringLiteral("/a//")), QByteArray("/a/"));
    EXPECT_EQ(Index::key(QStringLiteral("/")), QByteArray("/"));
    const QString composed = QStringLiteral("/Photos/Caf\u00e9");
    const QString decomposed = QStringLiteral("/Photos/Cafe\u0301");
    EXPECT_EQ(Index::key(composed), Index::key(decomposed));
    const Index stored(
        QList<QPair<int, QString>> { { 1, decomposed + QStringLiteral("/a.jpg") }, { 2, composed } });
    EXPECT_EQ(stored.matches({ composed }), (QSet<int> { 1, 2 }));
    EXPECT_EQ(stored.matches({ decomposed }), (QSet<int> { 1, 2 }));
}

TEST(PathIndexTest, NamesThatAreNotUTF8StayAsTheyCame)
{
    // A Linux file name with a byte that is no UTF-8, as the file system hands it over.
    const QString odd = QString::fromLocal8Bit(QByteArray("/Photos/\xff\xfe.jpg"));
    const Index index(QList<QPair<int, QString>> { { 1, odd }, { 2, QStringLiteral("/Photos/b.jpg") } });
    EXPECT_EQ(index.matches({ odd }), QSet<int> { 1 });
    EXPECT_EQ(index.matches({ QStringLiteral("/Photos") }), (QSet<int> { 1, 2 }));
}

} // namespace
} // namespace vt
