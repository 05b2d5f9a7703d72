#include "library/ThumbnailStore.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace vt {
namespace {

TEST(ThumbnailStoreTest, SpillsPastTheCeilingAndKeepsEveryPictureReadable)
{
    auto store = std::make_unique<ThumbnailStore>();
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    const qint64 n = 1000;
    store->bytesInMemory = ThumbnailStore::kMemoryCeiling - 2 * n;
    store->put(QByteArray(n, 'a'), "jpg", a, false);
    EXPECT_EQ(store->bytesInMemory, ThumbnailStore::kMemoryCeiling - n);
    EXPECT_FALSE(store->spillFolder);
    // Exactly at the ceiling still stays in memory; one byte more spills.
    store->put(QByteArray(n, 'b'), "jpg", b, false);
    EXPECT_EQ(store->bytesInMemory, ThumbnailStore::kMemoryCeiling);
    store->put(QByteArray(1, 'c'), "jpg", c, false);
    EXPECT_EQ(store->bytesInMemory, ThumbnailStore::kMemoryCeiling);
    ASSERT_TRUE(store->spillFolder);
    const QString spill = *store->spillFolder;
    EXPECT_TRUE(QFileInfo(spill).fileName().startsWith("VT-Thumbnails-"));
    // Private to the user.
    EXPECT_EQ(QFileInfo(spill).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    const QByteArray handedOut = *store->cachedData(c);
    EXPECT_EQ(handedOut, QByteArray(1, 'c'));
    // The unsaved entry names the spill file and holds no copy in memory; a
    // save puts that file itself in the package.
    const ThumbnailStore::Unsaved unsaved = store->unsaved.value(ThumbnailStore::fileName(c, "jpg"));
    EXPECT_TRUE(unsaved.data.isEmpty());
    EXPECT_TRUE(unsaved.file.startsWith(spill + QLatin1Char('/'))) << unsaved.file.toStdString();
    EXPECT_EQ(store->spilled.value(ThumbnailStore::fileName(c, "jpg")), unsaved.file);
    EXPECT_FALSE(store->children.contains(ThumbnailStore::fileName(c, "jpg")));
    // The user's alone through the folder; readable as a package's pictures are.
    EXPECT_EQ(QFileInfo(unsaved.file).permissions() & QFileDevice::ReadOwner, QFileDevice::ReadOwner);
    // The folder goes with the store; bytes handed out stay valid.
    store.reset();
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(spill); }));
    EXPECT_EQ(handedOut, QByteArray(1, 'c'));
}

// The mappings of files of a folder in this process.
int mappingsOf(const QString& folder)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    int count = 0;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains((folder + QLatin1Char('/')).toLocal8Bit()))
            ++count;
    return count;
}

TEST(ThumbnailStoreTest, ManySpilledPicturesTakeNoMappingAndAreEachWrittenOnce)
{
    // A process has some 65,000 mappings: an add of 100,000 pictures must not
    // take one each, nor write a picture more than once.
    ThumbnailStore store;
    store.memoryCeiling = 0;
    QList<QUuid> ids;
    qint64 bytes = 0;
    for (int i = 0; i < 2000; ++i) {
        ids << QUuid::createUuid();
        store.put(QByteArray(1000 + i % 7, char('a' + i % 26)), "jpg", ids.last(), false);
        bytes += 1000 + i % 7;
    }
    ASSERT_TRUE(store.spillFolder);
    EXPECT_EQ(store.bytesInMemory, 0);
    EXPECT_EQ(mappingsOf(*store.spillFolder), 0);
    EXPECT_EQ(store.spilledFiles(), 2000);
    EXPECT_EQ(store.spilledBytes(), bytes);
    // Every picture reads back as stored; one stored again goes to a new
    // file, the old one stays as a save in flight may have it.
    const QString first = store.spilled.value(ThumbnailStore::fileName(ids.first(), "jpg"));
    store.put(QByteArray(5000, 'z'), "jpg", ids.first(), false);
    EXPECT_EQ(*store.cachedData(ids.first()), QByteArray(5000, 'z'));
    EXPECT_NE(store.spilled.value(ThumbnailStore::fileName(ids.first(), "jpg")), first);
    EXPECT_TRUE(QFileInfo::exists(first));
    for (int i = 1; i < ids.size(); ++i)
        ASSERT_EQ(*store.cachedData(ids.at(i)), QByteArray(1000 + i % 7, char('a' + i % 26))) << i;
    // A picture as large as any goes like the others.
    const QByteArray large(70 * 1024 * 1024, 'L');
    const QUuid big = QUuid::createUuid();
    store.put(large, "jpg", big, false);
    EXPECT_EQ(store.bytesInMemory, 0);
    EXPECT_EQ(*store.cachedData(big), large);
    EXPECT_EQ(store.spilledFiles(), 2002);
}

// A picture is held in one place only, memory or spill file, whichever its
// last storing chose; a spilled one removed is noted for deletion like any.
TEST(ThumbnailStoreTest, APictureStoredAgainIsHeldWhereItsLastStoringPutIt)
{
    ThumbnailStore store;
    const QUuid id = QUuid::createUuid();
    const QString name = ThumbnailStore::fileName(id, "jpg");
    store.memoryCeiling = 0;
    store.put("spilled", "jpg", id, false);
    ASSERT_TRUE(store.spilled.contains(name));
    // Stored again under its name (as a remade picture is), not removed first.
    store.memoryCeiling = ThumbnailStore::kMemoryCeiling;
    store.store(name, "in memory");
    EXPECT_FALSE(store.spilled.contains(name));
    EXPECT_EQ(store.children.value(name), "in memory");
    EXPECT_EQ(store.unsaved.value(name).data, "in memory");
    EXPECT_TRUE(store.unsaved.value(name).file.isEmpty());
    store.memoryCeiling = 0;
    store.store(name, "spilled again");
    EXPECT_FALSE(store.children.contains(name));
    EXPECT_EQ(store.bytesInMemory, 0);
    EXPECT_EQ(*store.cachedData(id), "spilled again");
    store.removeCached(id);
    EXPECT_FALSE(store.hasCached(id));
    EXPECT_FALSE(store.spilled.contains(name));
    EXPECT_TRUE(store.unsavedDeletes.contains(name));
}

TEST(ThumbnailStoreTest, StoringAnotherFormatReplacesBothNames)
{
    ThumbnailStore store;
    const QUuid id = QUuid::createUuid();
    const QString heicName = ThumbnailStore::fileName(id, "heic");
    const QString jpgName = ThumbnailStore::fileName(id, "jpg");
    store.children.insert(heicName, "saved heic");
    store.put("new jpeg", "jpg", id, true);
    EXPECT_FALSE(store.children.contains(heicName));
    EXPECT_TRUE(store.children.contains(jpgName));
    EXPECT_TRUE(store.unsaved.contains(jpgName));
    EXPECT_TRUE(store.unsavedDeletes.contains(heicName));
    EXPECT_TRUE(store.provisionalIDs.contains(id));
    EXPECT_EQ(store.entry(id)->ext, QStringLiteral("jpg"));
    EXPECT_TRUE(store.entry(id)->provisional);

    // Both present: the HEIC is taken first, and both go.
    store.children.insert(heicName, "heic again");
    EXPECT_EQ(store.entry(id)->ext, QStringLiteral("heic"));
    store.removeCached(id);
    EXPECT_FALSE(store.hasCached(id));
    EXPECT_FALSE(store.provisionalIDs.contains(id));

    // Stored and removed before any save: only a deletion is left.
    const QUuid other = QUuid::createUuid();
    store.put("x", "heic", other, false);
    store.removeCached(other);
    const QString otherName = ThumbnailStore::fileName(other, "heic");
    EXPECT_TRUE(store.unsavedDeletes.contains(otherName));
    EXPECT_FALSE(store.unsaved.contains(otherName));
    EXPECT_FALSE(store.children.contains(otherName));
}

void age(const QString& path, qint64 secondsAgo)
{
    const time_t when = time(nullptr) - secondsAgo;
    struct timeval times[2] = { { when, 0 }, { when, 0 } };
    ::lutimes(QFile::encodeName(path).constData(), times);
}

// Where each picture is decides how it is had: bytes in memory at once, a
// spilled or packaged one only through a reader for another thread, which
// stands only while the picture is not stored again.
TEST(ThumbnailStoreTest, APictureAwayFromMemoryIsHadOnlyThroughAReader)
{
    ThumbnailStore store;
    store.memoryCeiling = 10;
    const QUuid held = QUuid::createUuid(), spilled = QUuid::createUuid(), packaged = QUuid::createUuid(),
                none = QUuid::createUuid();
    store.put(QByteArray(4, 'h'), ThumbnailStore::jpg(), held, false);
    store.put(QByteArray(20, 's'), ThumbnailStore::heic(), spilled, false);
    store.onDisk.insert(ThumbnailStore::fileName(packaged, ThumbnailStore::jpg()));
    int bound = 0;
    store.packageReader = [&bound](const QString& name) -> ThumbnailStore::Fetch {
        ++bound;
        return [name] { return std::optional<QByteArray>(name.toUtf8()); };
    };

    struct Case {
        QUuid id;
        std::optional<QByteArray> held;
        bool away;
        std::optional<QByteArray> fetched;
    };
    const QByteArray packagedName = ThumbnailStore::fileName(packaged, ThumbnailStore::jpg()).toUtf8();
    for (const Case& c : { Case { held, QByteArray(4, 'h'), false, QByteArray(4, 'h') },
             Case { spilled, std::nullopt, true, QByteArray(20, 's') },
             Case { packaged, std::nullopt, true, packagedName },
             Case { none, std::nullopt, false, std::nullopt } }) {
        SCOPED_TRACE(c.id.toString().toStdString());
        EXPECT_EQ(store.heldData(c.id), c.held);
        const std::optional<ThumbnailStore::Away> away = store.away(c.id);
        EXPECT_EQ(away.has_value(), c.away);
        if (away) {
            EXPECT_TRUE(store.stillAway(*away));
        }
        const ThumbnailStore::Fetch fetch = store.fetch(c.id);
        EXPECT_EQ(bool(fetch), c.fetched.has_value());
        if (fetch) {
            EXPECT_EQ(fetch(), c.fetched);
        }
    }
    // Binding readers reads nothing: only the readers run read the package.
    EXPECT_EQ(bound, 2);

    // Stored again, in memory or spilled anew, the picture is no longer the one away.
    const std::optional<ThumbnailStore::Away> wasSpilled = store.away(spilled);
    const std::optional<ThumbnailStore::Away> wasPackaged = store.away(packaged);
    ASSERT_TRUE(wasSpilled && wasPackaged);
    store.put(QByteArray(30, 'n'), ThumbnailStore::heic(), spilled, false);
    store.put(QByteArray(2, 'n'), ThumbnailStore::jpg(), packaged, false);
    EXPECT_FALSE(store.stillAway(*wasSpilled));
    EXPECT_FALSE(store.stillAway(*wasPackaged));
    // Without a package there is nothing to read.
    store.packageReader = [](const QString&) { return ThumbnailStore::Fetch(); };
    store.onDisk.insert(ThumbnailStore::fileName(none, ThumbnailStore::jpg()));
    EXPECT_FALSE(store.away(none));
    EXPECT_FALSE(store.fetch(none));
}

TEST(ThumbnailStoreTest, StaleSweepRemovesOldPictureFoldersWithoutFollowingLinks)
{
    test::TempFolder temp;
    test::TempFolder outside;
    ASSERT_TRUE(outside.write("keep.txt", "precious"));
    QDir dir(temp.path());
    for (const char* name : { "VT-Thumbnails-OLD", "VT-Previews-OLD", "VT-Previews-NEW", "Other-OLD" })
        ASSERT_TRUE(dir.mkdir(name));
    ASSERT_TRUE(QFile::link(outside.path(), temp.path() + "/VT-Thumbnails-OLD/link"));
    ASSERT_TRUE(QFile::link(outside.path(), temp.path() + "/VT-Previews-LINK"));
    for (const char* name : { "VT-Thumbnails-OLD", "VT-Previews-OLD", "Other-OLD", "VT-Previews-LINK" })
        age(temp.path() + "/" + name, 2 * 86400);
    ThumbnailStore::removeStale(temp.path(), QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(dir.exists("VT-Thumbnails-OLD"));
    EXPECT_FALSE(dir.exists("VT-Previews-OLD"));
    EXPECT_FALSE(QFileInfo(temp.path() + "/VT-Previews-LINK").isSymLink());
    EXPECT_TRUE(dir.exists("VT-Previews-NEW"));
    EXPECT_TRUE(dir.exists("Other-OLD"));
    EXPECT_TRUE(QFile::exists(outside.file("keep.txt")));
}

} // namespace
} // namespace vt
