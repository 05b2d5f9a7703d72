/*
 * Checks the texts and sums that FileStateMerge makes for changes found outside the app. Outside
 * records hold counts, drives and at most one file name; they are added together, then turned into
 * a message. The later tests cover the reason a single file is unavailable, from its missing and
 * changed flags and its note, and require the map, the text and the plain yes or no answer to
 * agree.
 */
#include "filestate/FileStateMerge.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Outside = FileStateMerge::Outside;

// The member pointer picks which counter becomes 1, so one(&Outside::trashed) is a record of one
// trashed file with its name. The name is what lets the message quote the file instead of counting
// it.
Outside one(qint64 Outside::*kind, const QString& name = QStringLiteral("a.jpg"))
{
    Outside record;
    record.*kind = 1;
    record.oneName = name;
    return record;
}

TEST(OutsideChangesTest, Messages)
{
    // The messages group digits by the default locale, so 1234 reads as "1,234" only with this
    // set. The default is shared by the whole process, which is why the end of the test puts the
    // system locale back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Outside renamedTo = one(&Outside::renamed);
    renamedTo.oneNewName = QStringLiteral("b.jpg");
    // It has an old name but no new one, so the message falls back to the count.
    Outside renamedNoName = one(&Outside::renamed);
    // The single name is still set here, yet once a drive is part of the message the move is given
    // as "1 file moved".
    Outside movedAndDrive = one(&Outside::moved);
    movedAndDrive.disconnected.insert(QStringLiteral("Disk"), 5);
    Outside twoDeleted;
    twoDeleted.deleted = 2;
    // With two or more kinds, the place is said once in front and each kind adds only its count.
    Outside mixed;
    mixed.renamed = 1;
    mixed.changedByApp = 2;
    Outside manyByApp;
    manyByApp.changedByApp = 1234;
    Outside oneByAppNoName;
    oneByAppNoName.changedByApp = 1;
    // B goes in before A, but the message lists A first, and the disconnected drive comes ahead of
    // both.
    Outside drives;
    drives.connected.insert(QStringLiteral("B"), 1);
    drives.connected.insert(QStringLiteral("A"), 3);
    drives.disconnected.insert(QStringLiteral("Z"), 1);
    Outside kinds;
    kinds.moved = 2;
    kinds.trashed = 1;
    kinds.putBack = 3;

    const std::vector<std::pair<Outside, QString>> cases {
        { renamedTo, "“a.jpg” renamed to “b.jpg” outside Vantorelle" },
        { renamedNoName, "1 file renamed outside Vantorelle" },
        { one(&Outside::moved), "“a.jpg” moved outside Vantorelle" },
        { one(&Outside::trashed), "“a.jpg” moved to the Trash outside Vantorelle" },
        { one(&Outside::replaced), "“a.jpg” replaced outside Vantorelle" },
        { one(&Outside::deleted), "“a.jpg” cannot be found: moved or deleted outside Vantorelle" },
        { one(&Outside::putBack), "“a.jpg” put back outside Vantorelle" },
        { one(&Outside::changedByApp), "“a.jpg” changed by another app" },
        { movedAndDrive,
            "1 file moved outside Vantorelle · The drive “Disk” is not connected. 5 files on it will be "
            "available "
            "again when it is reconnected." },
        { twoDeleted, "2 files cannot be found: moved or deleted outside Vantorelle" },
        { mixed, "Outside Vantorelle: 1 renamed, 2 changed by another app" },
        { manyByApp, "1,234 files changed by another app" },
        { oneByAppNoName, "1 file changed by another app" },
        { kinds, "Outside Vantorelle: 2 moved, 1 moved to the Trash, 3 put back" },
        { drives,
            "The drive “Z” is not connected. 1 file on it will be available again when it is reconnected. · "
            "Drive "
            "connected: A (3 items) · Drive connected: B (1 item)" },
        { Outside {}, "" },
    };
    for (const auto& [record, message] : cases)
        EXPECT_EQ(record.message(), message);
    QLocale::setDefault(QLocale::system());
}

TEST(OutsideChangesTest, LongNamesAreShortenedInTheMiddle)
{
    // Forty characters is the longest name shown whole. At 41, the first 19 and the last 20 are
    // kept around the ellipsis, 40 in all, so only the two X characters drop out.
    const QString forty = QString(40, QLatin1Char('n'));
    EXPECT_EQ(one(&Outside::moved, forty).message(), "“" + forty + "” moved outside Vantorelle");
    const QString fortyOne = QStringLiteral("abcdefghijklmnopqrs") + QStringLiteral("XX")
        + QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    ASSERT_EQ(fortyOne.size(), 41);
    EXPECT_EQ(one(&Outside::moved, fortyOne).message(),
        QStringLiteral("“abcdefghijklmnopqrs…ABCDEFGHIJKLMNOPQRST” moved outside Vantorelle"));
}

TEST(OutsideChangesTest, AddingEmptinessAndDriveTotals)
{
    Outside sum = one(&Outside::moved);
    // Adding an empty record must not lose the name. Adding a second named file must, since one
    // name can no longer stand for two files, though both counts stay.
    sum.add(Outside {});
    EXPECT_EQ(sum.oneName, QStringLiteral("a.jpg"));
    sum.add(one(&Outside::trashed, QStringLiteral("b.jpg")));
    EXPECT_FALSE(sum.oneName.has_value());
    EXPECT_EQ(sum.moved, 1);
    EXPECT_EQ(sum.trashed, 1);
    // An empty record takes over the name of the first one added to it.
    Outside names;
    names.add(one(&Outside::renamed));
    EXPECT_EQ(names.oneName, QStringLiteral("a.jpg"));

    Outside drives;
    EXPECT_TRUE(drives.isEmpty());
    drives.connected.insert(QStringLiteral("D"), 2);
    EXPECT_FALSE(drives.isEmpty());
    Outside more;
    more.connected.insert(QStringLiteral("D"), 3);
    more.disconnected.insert(QStringLiteral("E"), 5);
    // Counts of the same drive add up, 2 + 3 = 5 for D, and a drive found only in the added record
    // is carried over.
    drives.add(more);
    EXPECT_EQ(drives.connected.value(QStringLiteral("D")), 5);
    // The larger number wins for a disconnected drive: E keeps its 5 against a total of 3, but
    // rises to 8 in the next check. Connected drives are left alone, so D stays 5 although the
    // callback offers 9. Nothing changes here, hence the equality below.
    const Outside totals = drives.withDriveTotals([](const QString& drive) { return drive == "E" ? 3 : 9; });
    EXPECT_EQ(totals.disconnected.value(QStringLiteral("E")), 5);
    EXPECT_EQ(
        drives.withDriveTotals([](const QString&) { return 8; }).disconnected.value(QStringLiteral("E")), 8);
    EXPECT_EQ(totals.connected, drives.connected);
    EXPECT_EQ(totals, drives);
    EXPECT_NE(totals, Outside {});
}

TEST(OutsideChangesTest, UnavailableReasons)
{
    // A missing file is reported as not found even when its note says it is in the Trash.
    EXPECT_EQ(FileStateMerge::unavailableReason(true, false, FileNote::inTrash()),
        QStringLiteral("File not found"));
    EXPECT_EQ(FileStateMerge::unavailableReason(false, true, std::nullopt),
        QStringLiteral("A different file is now at this location"));
    EXPECT_EQ(
        FileStateMerge::unavailableReason(false, false, FileNote::inTrash()), QStringLiteral("In the Trash"));
    EXPECT_EQ(FileStateMerge::unavailableReason(false, false, FileNote::offline(QStringLiteral("N"))),
        QStringLiteral("Drive not connected: N"));
    // These two notes give no reason by themselves: the file still counts as usable.
    EXPECT_EQ(FileStateMerge::unavailableReason(false, false, FileNote::cloudOnly()), std::nullopt);
    EXPECT_EQ(FileStateMerge::unavailableReason(false, false, FileNote::changed()), std::nullopt);
}

// The items of one drive share one text, whatever the order of the drives.
TEST(OutsideChangesTest, TheItemsOfADriveShareTheirReason)
{
    QList<QPair<QUuid, QString>> pairs;
    QHash<QUuid, FileNote> notes;
    // Files 2 and 5 are on B and the rest on A, so the drives interleave as A A B A A B. Notes are
    // looked up by id, while the result is keyed by path.
    for (int i = 0; i < 6; ++i) {
        pairs.append({ QUuid::createUuid(), QStringLiteral("/d/%1.jpg").arg(i) });
        notes.insert(
            pairs.last().first, FileNote::offline(i % 3 == 2 ? QStringLiteral("B") : QStringLiteral("A")));
    }
    const QHash<QString, QString> reasons = FileStateMerge::unreachableMap(pairs, {}, {}, notes);
    ASSERT_EQ(reasons.size(), 6);
    EXPECT_EQ(reasons.value("/d/0.jpg"), QStringLiteral("Drive not connected: A"));
    EXPECT_EQ(reasons.value("/d/2.jpg"), QStringLiteral("Drive not connected: B"));
    EXPECT_EQ(reasons.value("/d/3.jpg"), QStringLiteral("Drive not connected: A"));
    EXPECT_EQ(reasons.value("/d/5.jpg"), QStringLiteral("Drive not connected: B"));
    // Equal text is not enough: both strings must use the same buffer, so the reason is built once
    // for the drive and not once per file.
    EXPECT_TRUE(reasons.value("/d/0.jpg").isSharedWith(reasons.value("/d/1.jpg")));
}

// The answer without the text agrees with the text's presence in every case.
TEST(OutsideChangesTest, UnusableIsWhereAReasonIs)
{
    const std::optional<FileNote> notes[] = { std::nullopt, FileNote::offline(QStringLiteral("N")),
        FileNote::cloudOnly(), FileNote::inTrash(), FileNote::changed() };
    // Two flags and five notes make 20 cases. An absent note is passed as a null pointer, and
    // shows as -1 if a case fails.
    for (const bool missing : { false, true })
        for (const bool changed : { false, true })
            for (const std::optional<FileNote>& note : notes)
                EXPECT_EQ(FileStateMerge::unusable(missing, changed, note ? &*note : nullptr),
                    FileStateMerge::unavailableReason(missing, changed, note).has_value())
                    << missing << changed << (note ? int(note->kind) : -1);
}

} // namespace
} // namespace vt
