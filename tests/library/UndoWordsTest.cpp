/*
 * Checks the Undo and Redo menu titles made from an action. Titles with a count depend on the
 * default QLocale, which is shared by the whole process, so the fixture sets it before each test
 * and puts the system's back afterwards.
 */
#include "library/UndoWords.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vt {
namespace {

using A = UndoableAction;

// The titles use only how many IDs there are, so random ones will do; 0 gives an empty list.
QList<QUuid> someIDs(int n)
{
    QList<QUuid> ids;
    for (int i = 0; i < n; ++i)
        ids << QUuid::createUuid();
    return ids;
}

class UndoWordsTest : public ::testing::Test {
protected:
    // Fixes the digit grouping, so that 1500 reads "1,500" whatever the machine's own locale is.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(UndoWordsTest, MenuTitlesOfEveryCase)
{
    // The flag in Reorder picks between Sort and Move. Counted titles take the singular for 1
    // only, so 0 reads "0 Items".
    const QList<std::pair<A, QString>> cases {
        { A { A::MoveToTrash {} }, "Undo Move to Trash" },
        { A { A::RemoveFromGrid {} }, "Undo Remove from Catalog" },
        { A { A::ClearGrid {} }, "Undo Remove from Catalog" },
        { A { A::DragOutMove {} }, "Undo Move" },
        { A { A::RenameFile {} }, "Undo Rename" },
        { A { A::CrossWindowMove {} }, "Undo Move" },
        { A { A::CrossWindowCopy {} }, "Undo Copy" },
        { A { A::Reorder { {}, true } }, "Undo Sort" },
        { A { A::Reorder { {}, false } }, "Undo Move" },
        { A { A::EditRating {} }, "Undo Edit Rating" },
        { A { A::EditOrientation {} }, "Undo Rotate" },
        { A { A::EditGPSTrust {} }, "Undo GPS Data" },
        { A { A::EditLabel {} }, "Undo Edit Label" },
        { A { A::EditCaption {} }, "Undo Edit Caption" },
        { A { A::EditField {} }, "Undo Edit Metadata" },
        { A { A::EditListField {} }, "Undo Edit Metadata" },
        { A { A::EditLocationShown {} }, "Undo Edit Metadata" },
        { A { A::AddItems { someIDs(1), {} } }, "Undo Add 1 Item" },
        { A { A::AddItems { someIDs(1500), {} } }, "Undo Add 1,500 Items" },
        { A { A::AddItems { {}, {} } }, "Undo Add 0 Items" },
        { A { A::LocateMissing { QList<LocateRecord>(1) } }, "Undo Locate Missing (1 Item)" },
        { A { A::LocateMissing { QList<LocateRecord>(1234) } }, "Undo Locate Missing (1,234 Items)" },
        { A { A::ReadChanges { {} } }, "Undo Read Changes from Files (0 Items)" },
    };
    for (const auto& [action, title] : cases) {
        EXPECT_EQ(UndoWords::menuTitle(action), title);
        // mid(5) drops "Undo " with its space, so "Undo Rename" must pair with "Redo Rename".
        EXPECT_EQ(UndoWords::redoMenuTitle(action), QStringLiteral("Redo ") + title.mid(5));
    }
    // Spelled out in full, so that one redo title is checked without being derived from its undo
    // title.
    const A many { A::AddItems { someIDs(1500), {} } };
    EXPECT_EQ(UndoWords::redoMenuTitle(many), QStringLiteral("Redo Add 1,500 Items"));
}

TEST_F(UndoWordsTest, CountsFollowTheUsersLocale)
{
    // Replaces the locale from SetUp for this test; TearDown resets it. Only the grouping changes,
    // to "1.234", while the words stay English.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const A many { A::AddItems { someIDs(1234), {} } };
    EXPECT_EQ(UndoWords::menuTitle(many), QStringLiteral("Undo Add 1.234 Items"));
}

} // namespace
} // namespace vt
