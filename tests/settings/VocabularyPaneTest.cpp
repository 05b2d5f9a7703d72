/*
 * Checks the vocabulary pane together with the plain functions behind its filter, count and
 * renaming. A Pane fills a Vocabulary and then builds the real pane on it; the tests act through
 * rows, buttons and keys, and compare the rows shown with what the store holds. Rows are looked up
 * again by their text after an edit, since a rename changes the text they are found by. The last
 * test covers the line edit that keeps tabs out.
 */
#include "settings/ui/VocabularyPane.h"

#include "library/Vocabulary.h"
#include "settings/SettingsWords.h"
#include "settings/VocabularyList.h"
#include "settings/ui/TablessLineEdit.h"
#include "settings/ui/VocabularyRow.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vt;

namespace {

// pane works on store by reference, so store is declared first and destroyed last.
struct Pane {
    Vocabulary store { [] { return std::optional<QString>(); } };
    std::unique_ptr<VocabularyPane> pane;

    // The entries are added before the pane is made, so its first rows already show them.
    explicit Pane(const QStringList& people, const QStringList& keywords = {})
    {
        for (const QString& text : people)
            store.add(MetaField::people, text);
        for (const QString& text : keywords)
            store.add(MetaField::keywords, text);
        pane = std::make_unique<VocabularyPane>(store, nullptr);
    }

    // Reads the rows and not the store, so the result reflects the chosen field and the filter.
    QStringList shown() const
    {
        QStringList texts;
        for (VocabularyRow* row : pane->rows())
            texts << row->entry();
        return texts;
    }
};

} // namespace

TEST(VocabularyListTest, TheFilterTrimsAndIgnoresCase)
{
    const QStringList entries { "Anna Berg", "BERGEN", "Carl" };
    EXPECT_EQ(VocabularyList::filtered(entries, ""), entries);
    EXPECT_EQ(VocabularyList::filtered(entries, "  \t"), entries);
    // The filter is trimmed and matches anywhere in the text: " berg" finds both the end of "Anna
    // Berg" and the start of "BERGEN".
    EXPECT_EQ(VocabularyList::filtered(entries, " berg"), QStringList({ "Anna Berg", "BERGEN" }));
    EXPECT_TRUE(VocabularyList::filtered(entries, "zz").isEmpty());
    // A filter with any text in it, even a single space, selects the "of" form. The noun follows
    // the total and not the number shown: "0 of 1 entry", but "1 of 2 entries".
    const struct {
        qsizetype shown, total;
        const char* filter;
        const char* text;
    } counts[] = {
        { 3, 41, " ", "3 of 41 entries" },
        { 41, 41, "", "41 entries" },
        { 1, 1, "", "1 entry" },
        { 0, 0, "", "0 entries" },
        { 0, 1, "zz", "0 of 1 entry" },
        { 1, 2, "a", "1 of 2 entries" },
    };
    for (const auto& c : counts)
        EXPECT_EQ(SettingsWords::entryCount(c.shown, c.total, c.filter), QString(c.text)) << c.text;
    // The new text is trimmed first. A change of case alone is a rename, while the same text or a
    // blank one gives nothing.
    EXPECT_EQ(VocabularyList::renameTo("  Anna \n", "anna"), QString("Anna"));
    EXPECT_FALSE(VocabularyList::renameTo("anna", "anna"));
    EXPECT_FALSE(VocabularyList::renameTo(" \n ", "anna"));
}

TEST(VocabularyPaneTest, StartsOnPeopleAndShowsTheCountAndTheEmptyNote)
{
    Pane p({}, { "sea", "Sky" });
    EXPECT_EQ(p.pane->field(), MetaField::people);
    EXPECT_EQ(p.pane->fieldPicker()->currentText(), QString("People"));
    EXPECT_TRUE(p.shown().isEmpty());
    EXPECT_EQ(p.pane->countLabel()->text(), QString("0 entries"));
    EXPECT_FALSE(p.pane->emptyNote()->isHidden());

    p.pane->setField(MetaField::keywords);
    EXPECT_EQ(p.shown(), QStringList({ "sea", "Sky" }));
    EXPECT_TRUE(p.pane->emptyNote()->isHidden());
    p.pane->filterField()->setText("SK");
    EXPECT_EQ(p.shown(), QStringList({ "Sky" }));
    EXPECT_EQ(p.pane->countLabel()->text(), QString("1 of 2 entries"));
    p.pane->filterField()->setText("nothing");
    EXPECT_TRUE(p.shown().isEmpty());
    // Empty because of the filter, not because the field has none.
    EXPECT_TRUE(p.pane->emptyNote()->isHidden());
    // Spaces filter nothing out but still count as a filter text, hence "2 of 2 entries" and not
    // "2 entries".
    p.pane->filterField()->setText("   ");
    EXPECT_EQ(p.pane->countLabel()->text(), QString("2 of 2 entries"));
}

TEST(VocabularyPaneTest, AnEditRespellsTheEntryThatTheInfoPaneSuggests)
{
    Pane p({ "anna", "Bert" });
    VocabularyRow* row = p.pane->row("anna");
    ASSERT_TRUE(row);
    row->editButton()->click();
    EXPECT_EQ(p.pane->editingID(), QString("anna"));
    EXPECT_TRUE(row->isEditing());
    EXPECT_EQ(row->field()->text(), QString("anna"));
    // Differs from "anna" by case and outer spaces only: the entry takes the new spelling without
    // the spaces, and no second entry appears.
    row->field()->setText("  Anna  ");
    QTest::keyClick(row->field(), Qt::Key_Return);
    EXPECT_FALSE(p.pane->editingID());
    EXPECT_EQ(p.shown(), QStringList({ "Anna", "Bert" }));
    // What typing in the info pane is offered.
    EXPECT_EQ(p.store.suggestions(MetaField::people, "an"), QStringList({ "Anna" }));
}

TEST(VocabularyPaneTest, SameTextBlankTextEscapeAndCancelRenameNothing)
{
    struct Case {
        const char* name;
        QString draft;
        std::function<void(VocabularyRow*)> end;
    };
    // Four ways to end an edit. Return and Save would keep a real change, so they get a draft that
    // is none; Escape and Cancel get a real change and have to drop it.
    const Case cases[] = {
        { "same", "anna", [](VocabularyRow* r) { QTest::keyClick(r->field(), Qt::Key_Return); } },
        { "blank", "  ", [](VocabularyRow* r) { r->saveButton()->click(); } },
        { "escape", "Other", [](VocabularyRow* r) { QTest::keyClick(r->field(), Qt::Key_Escape); } },
        { "cancel", "Other", [](VocabularyRow* r) { r->cancelButton()->click(); } },
    };
    for (const Case& c : cases) {
        Pane p({ "anna" });
        VocabularyRow* row = p.pane->row("anna");
        row->startEditing();
        row->field()->setText(c.draft);
        c.end(row);
        EXPECT_FALSE(p.pane->editingID()) << c.name;
        EXPECT_EQ(p.store.allEntries(MetaField::people), QStringList({ "anna" })) << c.name;
        // The row is asked for again instead of trusting the pointer from before the edit ended.
        EXPECT_FALSE(p.pane->row("anna")->isEditing()) << c.name;
    }
}

TEST(VocabularyPaneTest, RenamingOntoAnotherEntrysKeyMergesThem)
{
    Pane p({ "New  York", "Paris", "new york city" });
    VocabularyRow* row = p.pane->row("new york city");
    row->startEditing();
    // Case and repeated inner spaces do not count in the key, so "new york" meets "New  York". The
    // edited entry disappears and the other keeps its own spelling.
    row->field()->setText("new york");
    row->commit();
    EXPECT_EQ(p.shown(), QStringList({ "New  York", "Paris" }));
}

TEST(VocabularyPaneTest, StartingAnotherEditSavesTheChangedDraft)
{
    Pane p({ "anna", "bert" });
    VocabularyRow* first = p.pane->row("anna");
    first->startEditing();
    first->field()->setText("Anne");
    VocabularyRow* second = p.pane->row("bert");
    // A double click on a row's label starts its edit. The open draft "Anne" is saved first, so
    // only one row is being edited at a time.
    QTest::mouseDClick(second->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_EQ(p.store.allEntries(MetaField::people), QStringList({ "Anne", "bert" }));
    EXPECT_EQ(p.pane->editingID(), QString("bert"));
    // Looked up again, because saving the first draft may have remade the rows.
    ASSERT_TRUE(p.pane->row("bert"));
    EXPECT_TRUE(p.pane->row("bert")->isEditing());
    EXPECT_FALSE(p.pane->row("Anne")->isEditing());
}

TEST(VocabularyPaneTest, DeleteDropsTheEntryAtOnce)
{
    Pane p({ "anna", "bert" });
    p.pane->row("anna")->deleteButton()->click();
    EXPECT_EQ(p.shown(), QStringList({ "bert" }));
    EXPECT_EQ(p.pane->countLabel()->text(), QString("1 entry"));
    // The entry is gone from the store as well, so it is no longer suggested.
    EXPECT_TRUE(p.store.suggestions(MetaField::people, "a").isEmpty());
}

TEST(TablessLineEditTest, TabsNeverEnterTheField)
{
    QWidget window;
    auto* field = new TablessLineEdit(&window);
    // Made second, so it comes next in the tab order and should receive the focus below.
    auto* next = new TablessLineEdit(&window);
    window.show();
    field->setFocus();
    // Inserted text does not pass through a key press; its tab becomes a space, while the Tab key
    // further down adds nothing and moves the focus on.
    field->insert("a\tb");
    EXPECT_EQ(field->text(), QString("a b"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->text(), QString("a b"));
    EXPECT_TRUE(test::waitUntil([&] { return next->hasFocus(); }));
}
