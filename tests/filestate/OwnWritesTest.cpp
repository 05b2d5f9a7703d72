/*
 * Checks two ways of telling the program's own file changes from others: OwnWrites, a record in a
 * binary property list that matches path, size and modification time, and OwnFileChanges, which
 * drops freshly noted paths from a batch of changes. The OwnWrites tests look from both sides,
 * asking isOwn and also decoding the stored file with storedEntries. Times are passed in as
 * numbers or come from FakeClock, so no test has to sleep to reach an age limit.
 */
#include "filestate/OwnWrites.h"
#include "filestate/OwnFileChanges.h"

#include "platform/BinaryPlist.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vt {
namespace {

// In seconds, the unit of the times handed to note.
constexpr double kDay = 86400;

// Decodes the file without going through OwnWrites, so the assertions see what was stored and not
// what the object remembers. A file that cannot be opened gives an empty map, which then fails on
// its size or keys.
QMap<QString, PlistValue> storedEntries(const QString& file)
{
    QFile stored(file);
    if (!stored.open(QIODevice::ReadOnly))
        return {};
    return BinaryPlist::read(stored.readAll()).toDictionary();
}

TEST(OwnWritesTest, AFileIsOwnWhileItsSizeMatchesAndItsTimeIsWithinASecond)
{
    test::TempFolder home;
    OwnWrites record(home.file(QStringLiteral("Vantorelle/Own Writes.plist")));
    // The second argument is the time of noting. It is separate from the file's own modification
    // time, here 1000.25, and isOwn does not take it.
    record.note({ { QStringLiteral("/photos/a.jpg"), FileStamp { 1000.25, 500 } } }, 2000);
    struct Case {
        double modified;
        qint64 size;
        bool own;
    };
    // The recorded time is 1000.25. A time of 1001.25 is exactly one second off and still own,
    // 1001.75 is 1.5 s late and 999.0 is 1.25 s early, so the tolerance runs both ways and
    // includes its end. Size has no tolerance: 501 fails even with the same time.
    for (const Case& c :
        { Case { 1000.25, 500, true }, Case { 1000.75, 500, true }, Case { 1001.25, 500, true },
            Case { 1001.75, 500, false }, Case { 999.0, 500, false }, Case { 1000.25, 501, false } })
        EXPECT_EQ(record.isOwn(QStringLiteral("/photos/a.jpg"), FileStamp { c.modified, c.size }), c.own)
            << c.modified << " " << c.size;
    EXPECT_FALSE(record.isOwn(QStringLiteral("/photos/b.jpg"), FileStamp { 1000.25, 500 }));
    // Another text of the same path finds the same entry.
    EXPECT_TRUE(record.isOwn(QStringLiteral("/photos//x/../a.jpg"), FileStamp { 1000.25, 500 }));
}

TEST(OwnWritesTest, ANoteMakesTheFolderAndTheRecordLastsAcrossRuns)
{
    test::TempFolder home;
    const QString file = home.file(QStringLiteral("missing/Vantorelle/Own Writes.plist"));
    {
        // The inner scope destroys this object before the file is read, so what follows can only
        // come from the disk.
        OwnWrites record(file);
        record.note({ { QStringLiteral("/photos/a.jpg"), FileStamp { 10.5, 7 } } }, 100);
        // The doubled slash cleans to the path noted before, so this note replaces that entry
        // instead of adding a second one.
        record.note({ { QStringLiteral("/photos//a.jpg"), FileStamp { 20.5, 8 } } }, 200);
    }
    const QMap<QString, PlistValue> stored = storedEntries(file);
    ASSERT_EQ(stored.size(), 1);
    const PlistValue entry = stored.value(QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(entry.value(QStringLiteral("size")), PlistValue(8));
    EXPECT_EQ(entry.value(QStringLiteral("modified")), PlistValue(20.5));
    EXPECT_EQ(entry.value(QStringLiteral("noted")), PlistValue(200.0));
    // The count pins the stored format: a further key in an entry would fail here.
    EXPECT_EQ(entry.toDictionary().size(), 3);

    OwnWrites nextRun(file);
    EXPECT_TRUE(nextRun.isOwn(QStringLiteral("/photos/a.jpg"), FileStamp { 20.5, 8 }));
    EXPECT_FALSE(nextRun.isOwn(QStringLiteral("/photos/a.jpg"), FileStamp { 10.5, 7 }));
}

TEST(OwnWritesTest, EntriesOfNinetyDaysAreDroppedByTheNextNote)
{
    test::TempFolder home;
    const QString file = home.file(QStringLiteral("Own Writes.plist"));
    OwnWrites record(file);
    const double now = 100 * kDay;
    // The three notes fall on days 10, 11 and 100. At the last one the first entry is exactly 90
    // days old and goes, while the second is 89 days old and stays, so the limit itself already
    // counts as too old.
    record.note({ { QStringLiteral("/old.jpg"), FileStamp { 1, 1 } } }, now - 90 * kDay);
    record.note({ { QStringLiteral("/kept.jpg"), FileStamp { 1, 1 } } }, now - 89 * kDay);
    record.note({ { QStringLiteral("/new.jpg"), FileStamp { 1, 1 } } }, now);
    EXPECT_EQ(storedEntries(file).keys(), (QStringList { "/kept.jpg", "/new.jpg" }));
    // The age of an entry does not matter to the question itself.
    EXPECT_TRUE(record.isOwn(QStringLiteral("/kept.jpg"), FileStamp { 1, 1 }));
}

TEST(OwnWritesTest, TheRecordKeepsTheFiftyThousandNewest)
{
    test::TempFolder home;
    const QString file = home.file(QStringLiteral("Own Writes.plist"));
    OwnWrites record(file);
    // Noted one second before the others, which makes it the one to go when the next note brings
    // the total to 50,001.
    record.note({ { QStringLiteral("/oldest.jpg"), FileStamp { 1, 1 } } }, 1000);
    QList<QPair<QString, FileStamp>> many;
    for (int i = 0; i < 50000; ++i)
        many.append({ QStringLiteral("/p/%1.jpg").arg(i), FileStamp { 2, 2 } });
    record.note(many, 1001);
    const QMap<QString, PlistValue> stored = storedEntries(file);
    EXPECT_EQ(stored.size(), 50000);
    EXPECT_FALSE(stored.contains(QStringLiteral("/oldest.jpg")));
    EXPECT_TRUE(stored.contains(QStringLiteral("/p/49999.jpg")));
    // The object's own answer must follow the trimming too, not just the file.
    EXPECT_FALSE(record.isOwn(QStringLiteral("/oldest.jpg"), FileStamp { 1, 1 }));
}

// One damaged entry costs only itself; bytes that are no record count as empty.
TEST(OwnWritesTest, ADamagedEntryIsSkippedAndTheRestKept)
{
    test::TempFolder home;
    const QString file = home.file(QStringLiteral("Own Writes.plist"));
    PlistValue::Dictionary good { { QStringLiteral("size"), PlistValue(5) },
        { QStringLiteral("modified"), PlistValue(3.5) }, { QStringLiteral("noted"), PlistValue(9.0) } };
    PlistValue::Dictionary noNoted = good;
    noNoted.remove(QStringLiteral("noted"));
    // A size stored as text is not converted, even though it reads as the right number.
    PlistValue::Dictionary textSize = good;
    textSize.insert(QStringLiteral("size"), PlistValue(QStringLiteral("5")));
    PlistValue::Dictionary root { { QStringLiteral("/good.jpg"), PlistValue(good) },
        { QStringLiteral("/no-noted.jpg"), PlistValue(noNoted) },
        { QStringLiteral("/text-size.jpg"), PlistValue(textSize) },
        { QStringLiteral("/not-a-dictionary.jpg"), PlistValue(3) } };
    ASSERT_TRUE(home.write(QStringLiteral("Own Writes.plist"), BinaryPlist::write(PlistValue(root))));

    OwnWrites record(file);
    EXPECT_TRUE(record.isOwn(QStringLiteral("/good.jpg"), FileStamp { 3.5, 5 }));
    // The stamp equals the one of the good entry, so the lacking time of noting is the sole reason
    // for the answer.
    EXPECT_FALSE(record.isOwn(QStringLiteral("/no-noted.jpg"), FileStamp { 3.5, 5 }));
    // This note stores the record anew, and the three damaged entries disappear from the file with
    // it.
    record.note({ { QStringLiteral("/new.jpg"), FileStamp { 1, 1 } } }, 10);
    EXPECT_EQ(storedEntries(file).keys(), (QStringList { "/good.jpg", "/new.jpg" }));

    EXPECT_TRUE(OwnWrites::decode("not a property list").isEmpty());
    // Valid property list bytes whose root is not a dictionary also give an empty record.
    EXPECT_TRUE(OwnWrites::decode(BinaryPlist::write(PlistValue(QStringLiteral("text")))).isEmpty());
}

// The function from clock() points back to this object, so the clock must outlive whatever holds
// that function and must not be moved. Both tests declare it before the OwnFileChanges, which is
// therefore destroyed first.
struct FakeClock {
    double now = 1000;
    std::function<double()> clock()
    {
        return [this] { return now; };
    }
};

TEST(OwnFileChangesTest, NotedPathsAreDroppedForFiveSeconds)
{
    FakeClock time;
    OwnFileChanges changes(time.clock());
    changes.note({ QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos//b.jpg") });
    const QSet<QString> batch { QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg"),
        QStringLiteral("/photos/c.jpg") };
    time.now += 4.9;
    EXPECT_EQ(changes.filter(batch), (QSet<QString> { QStringLiteral("/photos/c.jpg") }));
    time.now += 0.1;
    EXPECT_EQ(changes.filter(batch), batch);
    // A new note starts the five seconds again.
    changes.note({ QStringLiteral("/photos/a.jpg") });
    // Seven seconds after the first note but two after the second, so only the renewed note can
    // hold the path back.
    time.now += 2;
    EXPECT_FALSE(changes.filter(batch).contains(QStringLiteral("/photos/a.jpg")));
}

TEST(OwnFileChangesTest, PastTwoThousandEntriesOnlyTheRecentAreKept)
{
    FakeClock time;
    OwnFileChanges changes(time.clock());
    QStringList old;
    for (int i = 0; i < 1990; ++i)
        old << QStringLiteral("/old/%1").arg(i);
    changes.note(old);
    // Six seconds put the 1,990 old entries past their five, yet they still count: ten more make
    // 2,000, which is not over the limit. The next note makes 2,001, the old ones go, and 10 + 1 =
    // 11 remain.
    time.now += 6;
    QStringList recent;
    for (int i = 0; i < 10; ++i)
        recent << QStringLiteral("/recent/%1").arg(i);
    changes.note(recent);
    EXPECT_EQ(changes.size(), 2000);
    changes.note({ QStringLiteral("/last") });
    EXPECT_EQ(changes.size(), 11);
}

} // namespace
} // namespace vt
