/*
 * Checks which of two copies of an unfinished add is taken, and how the mirror file survives
 * writing, reading and damage. pick weighs the entry's date against the saved record's update, or
 * against its start if it was never updated. The mirror file's name comes from the id, and an
 * entry is dated by its record, or by the time given when it has none.
 */
#include "adding/AddRecordStore.h"
#include "library/UnfinishedAddFixtures.h"
#include "platform/BinaryPlist.h"

#include <QFile>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Source = UnfinishedAdd::Source;

using test::folder;
using test::record;

TEST(AddRecordStoreTest, PickTakesTheNewerCopyAndGivesTiesToTheMirror)
{
    // The numbers are the start and the update, so this copy is dated 200 and the mirrored one
    // 150.
    const UnfinishedAdd saved = record({ folder("/saved") }, 100, 200);
    const UnfinishedAdd mirrored = record({ folder("/mirror") }, 100, 150);
    struct Case {
        const char* what;
        std::optional<UnfinishedAdd> saved;
        std::optional<AddRecordStore::Entry> local;
        std::optional<QString> expected;
    };
    // In the tie the mirrored record itself says 150, but its entry says 200 and that date
    // decides. A newer entry without a record also beats the saved copy, so an add closed since
    // the last save does not come back.
    const Case cases[] = {
        { "nothing", std::nullopt, std::nullopt, std::nullopt },
        { "saved only", saved, std::nullopt, "/saved" },
        { "mirror only", std::nullopt, AddRecordStore::Entry { mirrored, PlistDate { 150 } }, "/mirror" },
        { "mirror older", saved, AddRecordStore::Entry { mirrored, PlistDate { 150 } }, "/saved" },
        { "tie", saved, AddRecordStore::Entry { mirrored, PlistDate { 200 } }, "/mirror" },
        { "newer empty mirror", saved, AddRecordStore::Entry { std::nullopt, PlistDate { 300 } },
            std::nullopt },
        // Without an update the saved copy is weighed by its start.
        { "by start", record({ folder("/saved") }, 160),
            AddRecordStore::Entry { mirrored, PlistDate { 150 } }, "/saved" },
        { "by start, mirror newer", record({ folder("/saved") }, 140),
            AddRecordStore::Entry { mirrored, PlistDate { 150 } }, "/mirror" },
    };
    for (const Case& c : cases) {
        const std::optional<UnfinishedAdd> picked = AddRecordStore::pick(c.saved, c.local);
        EXPECT_EQ(picked ? std::optional<QString>(picked->sources[0].path) : std::nullopt, c.expected)
            << c.what;
    }
}

TEST(AddRecordStoreTest, MirrorFilesRoundTripAndDamagedOnesReadAsAbsent)
{
    // The prefix is ten characters long, so mid(10) below is the UUID alone. Its colons and its
    // slash each become an underscore in the file name.
    const QString id = QStringLiteral("file:/Cat:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(AddRecordStore::filePath(id).endsWith(
        QStringLiteral("file__Cat_") + id.mid(10) + QStringLiteral(".plist")));
    EXPECT_FALSE(AddRecordStore::read(id));

    UnfinishedAdd one = record({ Source { "/a", QByteArray("bm"), true, true }, folder("/b") }, 100, 250);
    // Far later than the record's update of 250, so reading back 250 shows that the record's own
    // date was used.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    ASSERT_TRUE(AddRecordStore::write(one, id, now));
    std::optional<AddRecordStore::Entry> back = AddRecordStore::read(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->record, one);
    EXPECT_EQ(back->updated, PlistDate { 250 });

    // Without a record the entry is dated now.
    ASSERT_TRUE(AddRecordStore::write(std::nullopt, id, now));
    back = AddRecordStore::read(id);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->record);
    EXPECT_EQ(back->updated, PlistDate::fromDateTime(now));

    // A record missing a required key spoils the whole entry.
    PlistValue::Dictionary broken = AddRecordStore::Entry { one, PlistDate { 1 } }.toPlist().toDictionary();
    PlistValue::Dictionary inner = broken.value("record").toDictionary();
    inner.remove("added");
    broken.insert("record", inner);
    QFile file(AddRecordStore::filePath(id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file remains a well-formed property list, so the missing key alone is what makes read
    // refuse it.
    file.write(BinaryPlist::write(broken));
    file.close();
    EXPECT_FALSE(AddRecordStore::read(id));

    AddRecordStore::remove(id);
    EXPECT_FALSE(QFile::exists(AddRecordStore::filePath(id)));
    AddRecordStore::remove(id); // no file: nothing to fail
}

} // namespace
} // namespace vt
