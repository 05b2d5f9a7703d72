/*
 * Drives a live info pane with simulated keys and clicks and checks what reaches the library. The
 * EditorsTest fixture puts the pane beside a list widget that plays the item view; a test sets
 * items and selection with show(), edits in a row, leaves it, runs pending events with settle(),
 * and then reads the library's edited values, its undo action and the focus. Rows are mostly
 * looked up again by object name after a change, since the pane may have replaced them. The
 * suggestion panel, the vocabulary and the clipboard are shared by the whole process, so their
 * state can carry over between tests. The last test drives the panel on its own, without a pane.
 */
#include "catalog/CatalogWork.h"
#include "edits/UndoRunner.h"
#include "infopane/ui/CaptionTextView.h"
#include "infopane/ui/EditRows.h"
#include "infopane/ui/InfoPane.h"
#include "infopane/ui/InfoPaneTextField.h"
#include "infopane/ui/ListEditBlock.h"
#include "infopane/ui/PaneFocus.h"
#include "infopane/ui/PlacesEditBlock.h"
#include "infopane/ui/SuggestionPanel.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "library/Vocabulary.h"
#include "platform/ui/CommandRouter.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vt {
namespace {

using test::ScopedEnv;
using test::TempFolder;
using test::waitUntil;

using Fill = std::function<void(ExtendedMetadata&)>;

// An empty fill is a std::function without a target, which must not be called, so it is tested
// first. The record is set even then, so the item has a size and dimensions but no extended
// fields.
ImageAsset item(const QString& name, const Fill& fill = {})
{
    ImageAsset asset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name));
    AssetMetadata record;
    record.sizeBytes = 1000;
    record.pixelWidth = 400;
    record.pixelHeight = 300;
    ExtendedMetadata ext;
    if (fill)
        fill(ext);
    record.extendedMetadata = ext;
    asset.setMetadata(record);
    return asset;
}

// A catalog window in small: a stand-in item view beside the pane, and Ctrl+Z
// that undoes the library's last action as the window's Undo command does.
class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(900, 1400);
        auto* layout = new QHBoxLayout(&window);
        grid = new QListWidget(&window);
        // The pane finds the item view by this property, not by its type; FocusRules checks the
        // order among several such views.
        grid->setProperty("vtItemView", QStringLiteral("grid"));
        layout->addWidget(grid);
        pane = new InfoPane(library, &window);
        pane->setMinimumWidth(380);
        layout->addWidget(pane);
        // The action belongs to the window, so its shortcut works wherever the focus is inside it,
        // as long as the focused widget does not take the key for itself.
        auto* undo = new QAction(&window);
        undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QObject::connect(undo, &QAction::triggered, [this] { UndoRunner::performUndo(library); });
        window.addAction(undo);
        window.show();
        window.activateWindow();
        // Focus and shortcuts work only in an active window. A failed assertion in SetUp keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The panel is shared, so one left open would still be showing in the next test.
    void TearDown() override { SuggestionPanel::shared().hide(); }

    // Items go in before the selection, so the selected ids already have their items. The direct
    // refresh lets a test look up editors at once, without settle().
    void show(const QList<ImageAsset>& items, const ImageLibrary::IDSet& selected)
    {
        library.assets.set(items);
        library.selectedIDs.set(selected);
        pane->refreshNow();
    }
    // Lets the pane draw what the library published and deferred steps run.
    void settle()
    {
        // Several rounds, because a deferred step may post another one while it runs.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Gives null when the pane has no such row. After a step that may rebuild rows, call it again
    // instead of keeping the old pointer.
    template <class T> T* editor(const QString& name) { return pane->findChild<T*>(name); }
    ListEditBlock* keywords() { return editor<ListEditBlock>(QStringLiteral("listEditor:keywords")); }
    QString caption(const ImageAsset& a)
    {
        // The marker tells "no edit stored" from an edit to an empty caption, which is a real
        // stored value.
        return library.editedCaptions->value(a.id(), QStringLiteral("<none>"));
    }
    QStringList keywordsOf(const ImageAsset& a)
    {
        // Gives an empty list both when no edit is stored and when the edit emptied the list.
        return library.editedListFields->value(MetaField::keywords).value(a.id());
    }
    bool pending(const ImageAsset& a, MetaField field)
    {
        return library.pendingEmbedFields->value(a.id()).contains(field);
    }
    // Sends the keys straight to the given widget, whether or not it has the focus. The Return may
    // close the entry, so fetch the field again afterwards.
    void typeReturn(QWidget* field, const QString& text)
    {
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Opens the add row of the keyword editor and waits for its field to take the focus.
    InfoPaneTextField* openAddRow()
    {
        // The field exists only while the row is open, so it is read again after the wait and can
        // be null if the row did not open in time.
        ListEditBlock* block = keywords();
        if (!block)
            return nullptr;
        QTest::mouseClick(block->promptWidget(), Qt::LeftButton);
        waitUntil([block] { return block->editorField() && block->editorField()->hasFocus(); });
        return block->editorField();
    }

    // Members are destroyed in reverse order: the window goes first and takes the pane with it,
    // then the catalog work, and last the library that both were built with. Keep this order.
    ImageLibrary library;
    // Typed list values reach the vocabulary as the catalog wires them.
    CatalogWork work { library };
    QWidget window;
    QListWidget* grid = nullptr;
    InfoPane* pane = nullptr;
};

TEST_F(EditorsTest, CaptionAndTwoKeywordsTypedForTwoItemsAreStoredForBothAndUndone)
{
    const ImageAsset a = item("a.jpg");
    const ImageAsset b = item("b.jpg");
    show({ a, b }, { a.id(), b.id() });
    auto* captionView = editor<CaptionKeyTextView>(QStringLiteral("captionText"));
    ASSERT_NE(captionView, nullptr);
    captionView->setFocus();
    QTest::keyClicks(captionView, QStringLiteral("Harbour"));
    // Return puts a line break into the caption and does not commit it, so nothing is stored until
    // the focus leaves.
    QTest::keyClick(captionView, Qt::Key_Return);
    QTest::keyClicks(captionView, QStringLiteral("at dusk"));
    EXPECT_EQ(caption(a), QStringLiteral("<none>"));
    // Leaving the caption stores it once, for both items.
    grid->setFocus();
    settle();
    EXPECT_EQ(caption(a), QStringLiteral("Harbour\nat dusk"));
    EXPECT_EQ(caption(b), QStringLiteral("Harbour\nat dusk"));
    EXPECT_TRUE(pending(a, MetaField::caption) && pending(b, MetaField::caption));
    // One action covers both items, which is why a single Ctrl+Z below reverts both captions.
    ASSERT_TRUE(library.undoAction.get());
    EXPECT_TRUE(library.undoAction.get()->is<UndoableAction::EditCaption>());

    // Ctrl+Z puts the captions back.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(caption(a), QStringLiteral("<none>"));
    EXPECT_EQ(caption(b), QStringLiteral("<none>"));
    EXPECT_FALSE(pending(a, MetaField::caption));
    // Fetched again, as the undo may have replaced the row.
    captionView = editor<CaptionKeyTextView>(QStringLiteral("captionText"));
    EXPECT_EQ(captionView->toPlainText(), QString());

    // Two keywords, typed one after the other with Return.
    InfoPaneTextField* field = openAddRow();
    ASSERT_NE(field, nullptr);
    typeReturn(field, QStringLiteral("sea"));
    ListEditBlock* block = keywords();
    // After an entry the keyboard goes back to the block's own focus widget with the add row
    // highlighted. The next Return opens the row only once that has happened.
    ASSERT_TRUE(waitUntil(
        [block] { return block->selectedRowID() == block->addRowID() && block->navProxy()->hasFocus(); }));
    // Return on the highlighted add row opens it again.
    QTest::keyClick(block->navProxy(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([block] { return block->editorField() && block->editorField()->hasFocus(); }));
    typeReturn(block->editorField(), QStringLiteral("boat"));
    EXPECT_EQ(keywordsOf(a), QStringList({ "sea", "boat" }));
    EXPECT_EQ(keywordsOf(b), QStringList({ "sea", "boat" }));
    EXPECT_TRUE(pending(a, MetaField::keywords) && pending(b, MetaField::keywords));
    QStringList shown;
    // These are the rows drawn for both items together, which show the list the two have in
    // common.
    for (const auto& row : keywords()->rows())
        shown << row.value;
    EXPECT_EQ(shown, QStringList({ "sea", "boat" }));

    // Each entry was one step: Ctrl+Z from the pane takes the last keyword back.
    ASSERT_TRUE(waitUntil([block] { return block->navProxy()->hasFocus(); }));
    // Sent to the widget in the pane that has the focus, not to the grid, so the window's undo
    // must be reachable from here. The entry field is closed by now and cannot take the key as an
    // undo of its own text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(keywordsOf(a), QStringList({ "sea" }));
    EXPECT_EQ(keywordsOf(b), QStringList({ "sea" }));
    // Saves a picture of the window only when the variable is set; the checks do not depend on it.
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
        window.grab().save(
            QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("info-pane-editors.png")));
}

// Keys go to the window and reach whichever widget holds the focus, as typed
// keys do; a fast typist's keys arrive before any deferred step has run.
TEST_F(EditorsTest, KeywordsTypedOneAfterTheOtherWithReturnAreAllKept)
{
    for (const bool fast : { true, false }) {
        SCOPED_TRACE(fast ? "keys without pause" : "deferred steps run between keys");
        // A new item with a new id in each pass, so keywords stored in the first pass cannot count
        // in the second.
        const ImageAsset a = item("a.jpg");
        show({ a }, { a.id() });
        ASSERT_NE(openAddRow(), nullptr);
        QWindow* keys = window.windowHandle();
        // After the first Return the add row is closed and highlighted. The "m" of "mist" must
        // open it again and also become its first letter; if the opening key were lost, "ist"
        // would be stored.
        for (const QChar c : QStringLiteral("lake\nmist\nriver\n")) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(keys, Qt::Key_Return);
            else
                QTest::keyClick(keys, c.toLatin1());
            // In the fast pass no event loop runs between keys, so the row may not rely on a
            // deferred step to be ready for the next letter.
            if (!fast)
                settle();
        }
        settle();
        EXPECT_EQ(keywordsOf(a), QStringList({ "lake", "mist", "river" }));
        // The typing ends where it began: the add row highlighted, ready for more.
        ListEditBlock* block = keywords();
        ASSERT_TRUE(waitUntil([block] { return block->selectedRowID() == block->addRowID(); }));
        // The last Return stored "river" and left no open entry behind.
        EXPECT_FALSE(block->addEditing());
    }
}

// Only text on the add row opens it: a letter on a value, or a shortcut, is no entry.
TEST_F(EditorsTest, TypingOnAHighlightedValueOrWithCtrlOpensNoEntry)
{
    const ImageAsset a = item("a.jpg", [](ExtendedMetadata& m) { m.setKeywords({ "sea" }); });
    show({ a }, { a.id() });
    ListEditBlock* block = keywords();
    ASSERT_NE(block, nullptr);
    block->navProxy()->focus();
    QWindow* keys = window.windowHandle();
    // With nothing highlighted, Down goes to the first value. "sea" is the only one, so the second
    // Down reaches the add row.
    QTest::keyClick(keys, Qt::Key_Down);
    ASSERT_EQ(block->highlightedValue(), QStringLiteral("sea"));
    QTest::keyClick(keys, 'x');
    EXPECT_FALSE(block->addEditing());
    QTest::keyClick(keys, Qt::Key_Down);
    ASSERT_EQ(block->selectedRowID(), block->addRowID());
    QTest::keyClick(keys, 'k', Qt::ControlModifier);
    // Even on the add row, a space by itself starts no entry.
    QTest::keyClick(keys, ' ');
    EXPECT_FALSE(block->addEditing());
    QTest::keyClick(keys, 'w');
    ASSERT_TRUE(block->addEditing());
    // The letter that opened the row is already in the field, and the field has the focus for the
    // next one.
    EXPECT_EQ(block->editorField()->text(), QStringLiteral("w"));
    EXPECT_TRUE(block->editorField()->hasFocus());
}

TEST_F(EditorsTest, CaptionCommitsOncePerRealChangeForTheItemsItWasTypedFor)
{
    const ImageAsset a
        = item("a.jpg", [](ExtendedMetadata& e) { e.setCaption(QStringLiteral("From file")); });
    const ImageAsset b = item("b.jpg", [](ExtendedMetadata& e) { e.setCaption(QStringLiteral("Other")); });
    const ImageAsset c = item("c.jpg");
    show({ a, b, c }, { a.id(), b.id() });
    auto* view = editor<CaptionKeyTextView>(QStringLiteral("captionText"));
    ASSERT_NE(view, nullptr);
    // The two captions differ, so the row carries its mark for mixed values. isVisibleTo() asks
    // whether the mark would show whenever the pane does, wherever the pane is scrolled to.
    EXPECT_TRUE(editor<CaptionEditRow>(QStringLiteral("captionEditor"))
                    ->findChild<QWidget*>(QStringLiteral("mixedMark"))
                    ->isVisibleTo(pane));
    // Focus and leave without typing; type a letter and delete it: nothing stored.
    view->setFocus();
    grid->setFocus();
    view->setFocus();
    // The text ends as it began, so leaving must store nothing: what counts is the difference in
    // text, not that keys were pressed.
    QTest::keyClick(view, Qt::Key_X);
    QTest::keyClick(view, Qt::Key_Backspace);
    grid->setFocus();
    settle();
    // No undo step either; otherwise the user's next Ctrl+Z would seem to do nothing.
    EXPECT_FALSE(library.undoAction.get().has_value());
    EXPECT_TRUE(library.editedCaptions->isEmpty());

    // Typing, then another selection: stored for a and b only.
    view = editor<CaptionKeyTextView>(QStringLiteral("captionText"));
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("Both"));
    // The selection changes while the text is still uncommitted and the caption has the focus. The
    // typing must go to the items selected when it was made, a and b, not to c, which is selected
    // by the time it is stored.
    library.selectedIDs.set({ c.id() });
    settle();
    EXPECT_EQ(caption(a), QStringLiteral("Both"));
    EXPECT_EQ(caption(b), QStringLiteral("Both"));
    EXPECT_EQ(caption(c), QStringLiteral("<none>"));

    // Emptying a caption stores an empty caption, pending, instead of the file's coming back.
    library.selectedIDs.set({ a.id() });
    settle();
    view = editor<CaptionKeyTextView>(QStringLiteral("captionText"));
    ASSERT_EQ(view->toPlainText(), QStringLiteral("Both"));
    view->setFocus();
    view->selectAll();
    QTest::keyClick(view, Qt::Key_Delete);
    // Enter on the keypad commits and hands the focus to the item view, whereas the main Return
    // key makes a line break.
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(caption(a), QString());
    EXPECT_TRUE(pending(a, MetaField::caption));
    EXPECT_EQ(editor<CaptionKeyTextView>(QStringLiteral("captionText"))->toPlainText(), QString());
}

TEST_F(EditorsTest, CaptionKeys)
{
    const ImageAsset a = item("a.jpg");
    show({ a }, { a.id() });
    auto* view = editor<CaptionKeyTextView>(QStringLiteral("captionText"));
    view->setFocus();
    EXPECT_TRUE(view->focusRingShown());
    // Up on the first line of an empty caption leaves for the item view with the same key.
    int gridKeys = 0;
    QObject::connect(grid, &QListWidget::currentRowChanged, [&gridKeys](int) { ++gridKeys; });
    grid->addItems({ "one", "two" });
    grid->setCurrentRow(0);
    // Filling the list and choosing its row can itself emit the signal, so counting starts here.
    gridKeys = 0;
    // An empty caption has a single line, so Down has nowhere to go in it. The list receives the
    // same key and moves from row 0 to row 1, which gives exactly one signal.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_FALSE(view->focusRingShown());
    EXPECT_EQ(gridKeys, 1);
    // Two lines: Up on the second moves the caret; Escape after a change drops it.
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("one"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, QStringLiteral("two"));
    // The caret is on the second of two lines, so there is room to move and the focus stays.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_TRUE(view->hasFocus());
    // Escape works in two steps: the first restores the stored text, here empty, and keeps the
    // focus; the second finds nothing to drop and leaves.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->toPlainText(), QString());
    EXPECT_TRUE(view->hasFocus());
    // Escape without a change gives the focus to the item view.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(grid->hasFocus());
    // A pasted tab becomes a space; Tab itself moves the focus.
    view->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("a\tb"));
    view->paste();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("a b"));
    // Tab is a way of leaving, so the pasted text is stored as well, as the last check shows.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_FALSE(view->hasFocus());
    EXPECT_EQ(view->toPlainText(), QStringLiteral("a b"));
    settle();
    EXPECT_EQ(caption(a), QStringLiteral("a b"));
}

TEST_F(EditorsTest, RatingRow)
{
    // Makes a fill that sets one rating. The inner lambda copies the number, because the parameter
    // is gone by the time the fill is called.
    const auto rated = [](qint64 r) { return [r](ExtendedMetadata& e) { e.setRating(r); }; };
    const ImageAsset a = item("a.jpg", rated(2));
    const ImageAsset b = item("b.jpg", rated(2));
    const ImageAsset c = item("c.jpg", rated(4));
    show({ a, b, c }, { a.id(), b.id(), c.id() });
    auto* row = editor<RatingEditRow>(QStringLiteral("ratingEditor"));
    ASSERT_NE(row, nullptr);
    // Ratings of 2, 2 and 4 have no common value, so all five stars are hollow and the tooltip
    // says why.
    EXPECT_TRUE(row->isMixed());
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(row->star(n)->text(), QStringLiteral("\u2606"));
    EXPECT_TRUE(row->star(1)->toolTip().startsWith(QStringLiteral("Mixed ratings")));
    QTest::mouseClick(row->star(3), Qt::LeftButton);
    settle();
    for (const ImageAsset& x : { a, b, c })
        EXPECT_EQ(library.editedRatings->value(x.id()), 3);
    // The row is still read through the pointer taken before the click: it is updated in place,
    // not replaced.
    EXPECT_FALSE(row->isMixed());
    EXPECT_EQ(row->star(3)->text(), QStringLiteral("\u2605"));
    // For a rating of 3 the third star is filled and the fourth hollow.
    EXPECT_EQ(row->star(4)->text(), QStringLiteral("\u2606"));
    // The current star again clears; the reject box rejects and then clears.
    QTest::mouseClick(row->star(3), Qt::LeftButton);
    settle();
    EXPECT_EQ(library.editedRatings->value(a.id()), 0);
    QTest::mouseClick(row->rejectButton(), Qt::LeftButton);
    settle();
    // A rejection is stored as a rating of -1, so it replaces a star rating and cannot stand
    // beside one.
    EXPECT_EQ(library.editedRatings->value(c.id()), -1);
    EXPECT_EQ(row->shownRating(), -1);
    QTest::mouseClick(row->rejectButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(library.editedRatings->value(c.id()), 0);

    // No rating and a rating of 0 are mixed.
    const ImageAsset none = item("n.jpg");
    const ImageAsset zero = item("z.jpg", rated(0));
    show({ none, zero }, { none.id(), zero.id() });
    EXPECT_TRUE(editor<RatingEditRow>(QStringLiteral("ratingEditor"))->isMixed());
}

TEST_F(EditorsTest, EditsOfManyItemsReachExactlyThoseItems)
{
    QList<ImageAsset> items;
    ImageLibrary::IDSet chosen;
    for (int i = 0; i < 2000; ++i) {
        items.append(item(QStringLiteral("%1.jpg").arg(i)));
        // Leaves out every fourth item, so 1500 of the 2000 are chosen, with gaps between them. An
        // edit that reached a whole range, or all items, would show.
        if (i % 4 != 0)
            chosen.insert(items.last().id());
    }
    const ImageAsset a = item("a.jpg");
    const ImageAsset b = item("b.jpg");
    items << a << b;
    // Collects the ids whose edited rating has the given value. Comparing that set with the chosen
    // one reveals both missed and extra items.
    auto ratedWith = [this](int stars) {
        ImageLibrary::IDSet ids;
        for (auto it = library.editedRatings->cbegin(); it != library.editedRatings->cend(); ++it)
            if (*it == stars)
                ids.insert(it.key());
        return ids;
    };

    // Typing for two items, then many are chosen: the caption goes to the two alone.
    show(items, { a.id(), b.id() });
    auto* view = editor<CaptionKeyTextView>(QStringLiteral("captionText"));
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("Two"));
    // The caption is still uncommitted when 1500 other items become the selection. A count of two
    // stored captions below shows that none of them received it.
    library.selectedIDs.set(chosen);
    settle();
    EXPECT_EQ(caption(a), QStringLiteral("Two"));
    EXPECT_EQ(caption(b), QStringLiteral("Two"));
    EXPECT_EQ(library.editedCaptions->size(), 2);

    // Once the many items' rows show, a star rates them and no other.
    ASSERT_TRUE(waitUntil([&] { return !pane->workingOut(); }));
    auto* row = editor<RatingEditRow>(QStringLiteral("ratingEditor"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->star(3), Qt::LeftButton);
    // Checked without settle(): the click itself stores the ratings, not a later step.
    EXPECT_EQ(ratedWith(3), chosen);
    EXPECT_EQ(library.editedRatings->size(), chosen.size());
    // While their values are worked out again, the row still rates them alone.
    pane->refreshNow(false);
    ASSERT_TRUE(pane->workingOut());
    QTest::mouseClick(editor<RatingEditRow>(QStringLiteral("ratingEditor"))->star(5), Qt::LeftButton);
    EXPECT_EQ(ratedWith(5), chosen);
    EXPECT_EQ(library.editedRatings->size(), chosen.size());
    // Waits for the work to end and for the new rating to show, because a row drawn from the older
    // values could still be there for a moment.
    ASSERT_TRUE(waitUntil([&] {
        return !pane->workingOut()
            && editor<RatingEditRow>(QStringLiteral("ratingEditor"))->shownRating() == 5;
    }));
    EXPECT_FALSE(editor<RatingEditRow>(QStringLiteral("ratingEditor"))->isMixed());
}

TEST_F(EditorsTest, TextRowsStoreCleanTextAndRefuseBadCountryCodes)
{
    const ImageAsset a
        = item("a.jpg", [](ExtendedMetadata& e) { e.setIsoCountryCode(QStringLiteral("FRA")); });
    show({ a }, { a.id() });
    auto* row = editor<TextFieldEditRow>(QStringLiteral("textEditor:isoCountryCode"));
    ASSERT_NE(row, nullptr);
    InfoPaneTextField* field = row->field();
    EXPECT_EQ(field->text(), QStringLiteral("FRA"));
    field->setFocus();
    field->selectAll();
    // Two letters are not taken as a country code: nothing is stored, the old code comes back, and
    // the focus still leaves for the item view.
    typeReturn(field, QStringLiteral("us"));
    EXPECT_FALSE(library.undoAction.get().has_value());
    EXPECT_EQ(field->text(), QStringLiteral("FRA"));
    EXPECT_TRUE(grid->hasFocus());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("usa"));
    // The letters turn into capitals as they are typed, before any commit.
    EXPECT_EQ(field->text(), QStringLiteral("USA"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(
        library.editedTextFields->value(MetaField::isoCountryCode).value(a.id()), QStringLiteral("USA"));

    // A line break in a pasted title is stored as a space; Escape drops a changed entry.
    auto* title = editor<TextFieldEditRow>(QStringLiteral("textEditor:title"))->field();
    title->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("Old\nPort"));
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    // Escape brings back the stored title, here none, and keeps the focus, so the same paste can
    // be tried again. This time Tab commits it.
    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_EQ(title->text(), QString());
    EXPECT_TRUE(title->hasFocus());
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(title, Qt::Key_Tab);
    settle();
    EXPECT_EQ(library.editedTextFields->value(MetaField::title).value(a.id()), QStringLiteral("Old Port"));
    EXPECT_FALSE(editor<TextFieldEditRow>(QStringLiteral("textEditor:title"))->field()->hasFocus());
}

// A value the items get from elsewhere shows in a text row, but not over what
// is being typed there.
TEST_F(EditorsTest, TextRowsShowANewValueOfTheItemsUnlessSomethingIsTyped)
{
    // The caption and the title go through the same steps. Each function looks up its editor when
    // called, because a refresh between steps may replace the widget.
    struct Row {
        const char* name;
        std::function<void(const QString&)> set;
        std::function<QWidget*()> field;
        std::function<QString()> shown;
    };
    const ImageAsset a = item("a.jpg");
    const QList<Row> rows {
        { "caption", [&](const QString& text) { library.setCaption(text, { a.id() }); },
            [&]() -> QWidget* { return editor<CaptionEditRow>(QStringLiteral("captionEditor"))->textView(); },
            [&] {
                return editor<CaptionEditRow>(QStringLiteral("captionEditor"))->textView()->toPlainText();
            } },
        { "title", [&](const QString& text) { library.setText(MetaField::title, text, { a.id() }); },
            [&]() -> QWidget* {
                return editor<TextFieldEditRow>(QStringLiteral("textEditor:title"))->field();
            },
            [&] { return editor<TextFieldEditRow>(QStringLiteral("textEditor:title"))->field()->text(); } },
    };
    for (const Row& row : rows) {
        show({ a }, { a.id() });
        // Written straight into the library, so the row has to learn of it from the refresh and
        // not from its own typing.
        row.set(QStringLiteral("Old"));
        pane->refreshNow();
        settle();
        ASSERT_NE(row.field(), nullptr) << row.name;
        EXPECT_EQ(row.shown(), QStringLiteral("Old")) << row.name;
        row.field()->setFocus();
        QTest::keyClicks(row.field(), QStringLiteral(" typed"));
        // The library changes while the entry holds uncommitted text; a refresh that overwrote it
        // would lose the user's typing.
        row.set(QStringLiteral("New"));
        pane->refreshNow();
        settle();
        // What is typed stays, wherever the cursor put it.
        EXPECT_TRUE(row.shown().contains(QStringLiteral(" typed"))) << row.name;
        EXPECT_FALSE(row.shown().contains(QStringLiteral("New"))) << row.name;
        // Escape drops the typed text, so leaving the field stores nothing and the next value from
        // the library can show.
        QTest::keyClick(row.field(), Qt::Key_Escape);
        grid->setFocus();
        settle();
        row.set(QStringLiteral("Newer"));
        pane->refreshNow();
        settle();
        EXPECT_EQ(row.shown(), QStringLiteral("Newer")) << row.name;
    }
}

TEST_F(EditorsTest, TextRowArrowsGoToTheItemViewWithTheSameKey)
{
    const ImageAsset a = item("a.jpg");
    show({ a }, { a.id() });
    grid->addItems({ "one", "two" });
    grid->setCurrentRow(0);
    InfoPaneTextField* field = editor<TextFieldEditRow>(QStringLiteral("textEditor:headline"))->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Up"));
    // One key does two things: the typed "Up" is stored for the item, and the list receives the
    // same Down and moves from row 0 to row 1.
    QTest::keyClick(field, Qt::Key_Down);
    settle();
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(library.editedTextFields->value(MetaField::headline).value(a.id()), QStringLiteral("Up"));
}

TEST_F(EditorsTest, TabGoesFromFieldToFieldAndCtrlTabToTheNextSection)
{
    const ImageAsset a = item("a.jpg");
    show({ a }, { a.id() });
    InfoPaneTextField* title = editor<TextFieldEditRow>(QStringLiteral("textEditor:title"))->field();
    InfoPaneTextField* headline = editor<TextFieldEditRow>(QStringLiteral("textEditor:headline"))->field();
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Tab);
    EXPECT_TRUE(headline->hasFocus());
    // Qt delivers Shift+Tab as its own key, Key_Backtab.
    QTest::keyClick(headline, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(title->hasFocus());
    // The focus frame follows the field.
    EXPECT_TRUE(title->parentWidget()->property("focused").toBool());
    EXPECT_FALSE(headline->parentWidget()->property("focused").toBool());
    // Takes the label before the first colon of the field name, looks up its group, and cuts the
    // group at " #", so groups that differ only after that mark count as one section.
    const auto sectionOf = [](QWidget* w) {
        const QString label = w->property("fieldName").toString().section(QLatin1Char(':'), 0, 0);
        return InfoPaneModel::groupOfField().value(label).section(QStringLiteral(" #"), 0, 0);
    };
    QTest::keyClick(title, Qt::Key_Tab, Qt::ControlModifier);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->property("vtPaneField").toBool());
    EXPECT_NE(sectionOf(next), sectionOf(title));
    // An unknown label gives an empty section, which would also be unequal to the title's, so the
    // name must not be empty.
    EXPECT_FALSE(sectionOf(next).isEmpty());
}

TEST_F(EditorsTest, FocusRules)
{
    const ImageAsset a = item("a.jpg");
    show({ a }, { a.id() });
    grid->setFocus();
    // With the focus in the item view there is no typing to end, and the call reports that by
    // returning false.
    EXPECT_FALSE(infoPaneCommitTyping(&window));
    InfoPaneTextField* field = editor<TextFieldEditRow>(QStringLiteral("textEditor:title"))->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Quay"));
    // Stores the title and moves the focus to the item view in one call, as a command would need
    // before it acts on the items.
    EXPECT_TRUE(infoPaneCommitTyping(&window));
    EXPECT_TRUE(grid->hasFocus());
    settle();
    EXPECT_EQ(library.editedTextFields->value(MetaField::title).value(a.id()), QStringLiteral("Quay"));

    // The grid comes first, then the list table, then the media view; with none the focus is cleared.
    QWidget other;
    auto* layout = new QHBoxLayout(&other);
    auto* media = new QWidget(&other);
    media->setProperty("vtItemView", QStringLiteral("media"));
    media->setFocusPolicy(Qt::StrongFocus);
    auto* list = new QWidget(&other);
    list->setProperty("vtItemView", QStringLiteral("list"));
    list->setFocusPolicy(Qt::StrongFocus);
    auto* plain = new QLineEdit(&other);
    // The media view is laid out before the list, so picking the list shows that the choice goes
    // by kind and not by position.
    layout->addWidget(media);
    layout->addWidget(list);
    layout->addWidget(plain);
    EXPECT_EQ(infoPaneReturnFocusToGrid(plain), list);
    // A grid kept hidden while the list shows is passed over.
    auto* hiddenGrid = new QWidget(&other);
    // This window is never shown, so isVisible() is false for all its children, the list included.
    // The hidden grid must be told apart by its own hide().
    hiddenGrid->setProperty("vtItemView", QStringLiteral("grid"));
    hiddenGrid->hide();
    EXPECT_EQ(infoPaneReturnFocusToGrid(plain), list);
    delete list;
    EXPECT_EQ(infoPaneReturnFocusToGrid(plain), media);
    delete media;
    // The line edit that is left has no item view property, so there is nothing to hand the focus
    // to.
    EXPECT_EQ(infoPaneReturnFocusToGrid(plain), nullptr);
    QWidget alone;
    EXPECT_EQ(infoPaneReturnFocusToGrid(&alone), nullptr);
}

TEST_F(EditorsTest, KeywordEditorKeyboardAndRemoval)
{
    const auto words = [](QStringList k) { return [k](ExtendedMetadata& e) { e.setKeywords(k); }; };
    const ImageAsset a = item("a.jpg", words({ "sea", "boat", "sky" }));
    show({ a }, { a.id() });
    ListEditBlock* block = keywords();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->rows().size(), 3);
    // The rows themselves do not take the keyboard; this one widget receives the keys for the
    // whole block and moves the highlight.
    block->navProxy()->setFocus();
    // Up with nothing highlighted: the first row; Up on it stays.
    QTest::keyClick(block->navProxy(), Qt::Key_Up);
    EXPECT_EQ(block->highlightedValue(), QStringLiteral("sea"));
    QTest::keyClick(block->navProxy(), Qt::Key_Up);
    EXPECT_EQ(block->highlightedValue(), QStringLiteral("sea"));
    QTest::keyClick(block->navProxy(), Qt::Key_Down);
    EXPECT_EQ(block->highlightedValue(), QStringLiteral("boat"));
    // Alt+Delete does nothing; Delete removes and highlights the next value.
    QTest::keyClick(block->navProxy(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_FALSE(library.undoAction.get().has_value());
    QTest::keyClick(block->navProxy(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(keywordsOf(a), QStringList({ "sea", "sky" }));
    // Removing "boat", the middle value, moves the highlight on to "sky", not back to "sea", so a
    // repeated Delete works down the list.
    ASSERT_TRUE(waitUntil([block] { return block->highlightedValue() == QStringLiteral("sky"); }));
    // Cut puts the value on the clipboard and removes it; the add row is highlighted after the last.
    QTest::keyClick(block->navProxy(), Qt::Key_X, Qt::ControlModifier);
    settle();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("sky"));
    EXPECT_EQ(keywordsOf(a), QStringList({ "sea" }));
    EXPECT_EQ(block->selectedRowID(), block->addRowID());
    // Delete on the add row does nothing.
    QTest::keyClick(block->navProxy(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(keywordsOf(a), QStringList({ "sea" }));
    // Return on a highlighted row edits it; spaces only remove it and highlight the add row.
    QTest::keyClick(block->navProxy(), Qt::Key_Up);
    QTest::keyClick(block->navProxy(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([block] { return block->editorField() && block->editorField()->hasFocus(); }));
    EXPECT_EQ(block->editorField()->text(), QStringLiteral("sea"));
    block->editorField()->selectAll();
    // The entry is trimmed before it is stored, so three spaces become empty text, and an empty
    // value means removing the row's keyword.
    typeReturn(block->editorField(), QStringLiteral("   "));
    EXPECT_TRUE(keywordsOf(a).isEmpty());
    ASSERT_TRUE(waitUntil([block] { return block->selectedRowID() == block->addRowID(); }));
    // Escape leaves for the item view.
    QTest::keyClick(block->navProxy(), Qt::Key_Escape);
    EXPECT_TRUE(grid->hasFocus());
    // Leaving also clears the highlight, so no row looks active while the focus is elsewhere.
    EXPECT_FALSE(block->selectedRowID().has_value());
}

TEST_F(EditorsTest, KeywordEditsFollowTheVocabularyAndTheirRules)
{
    // Sends whatever is written under XDG_DATA_HOME to a temporary folder. The variable's guard is
    // declared after the folder and so is destroyed before it.
    TempFolder data;
    ScopedEnv home("XDG_DATA_HOME", data.path().toUtf8());
    Vocabulary::shared().add(MetaField::keywords, QStringLiteral("Beach"));
    Vocabulary::shared().add(MetaField::keywords, QStringLiteral("bear"));
    const ImageAsset a = item("a.jpg", [](ExtendedMetadata& e) { e.setKeywords({ "Sea" }); });
    const ImageAsset b = item("b.jpg", [](ExtendedMetadata& e) { e.setKeywords({ "Sea", "Sky" }); });
    show({ a, b }, { a.id(), b.id() });
    ListEditBlock* block = keywords();
    // ["Sea"] and ["Sea", "Sky"] are not the same list, so the block shows its mark for mixed
    // lists and no rows, not even the shared "Sea".
    EXPECT_NE(block->findChild<QWidget*>(QStringLiteral("mixedList")), nullptr);
    EXPECT_TRUE(block->rows().isEmpty());

    InfoPaneTextField* field = openAddRow();
    ASSERT_NE(field, nullptr);
    SuggestionPanel& panel = SuggestionPanel::shared();
    QTest::keyClicks(field, QStringLiteral("bea"));
    EXPECT_TRUE(panel.isVisible());
    // Matching goes by the start of the word and ignores case, so "bea" finds both; one more
    // letter leaves "Beach" alone.
    EXPECT_EQ(panel.candidates(), QStringList({ "Beach", "bear" }));
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_EQ(panel.candidates(), QStringList({ "Beach" }));
    QTest::keyClick(field, Qt::Key_Backspace);
    // Deleting closes the panel although "bea" still has matches; typing the next letter opens it
    // again.
    EXPECT_FALSE(panel.isVisible());
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_TRUE(panel.isVisible());
    // Down then Return takes the highlighted suggestion; the mixed lists each get it.
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(panel.highlighted(), QStringLiteral("Beach"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_FALSE(panel.isVisible());
    // The word is appended to each item's own list, so b keeps its "Sky". Storing one common list
    // for both would have lost it.
    EXPECT_EQ(keywordsOf(a), QStringList({ "Sea", "Beach" }));
    EXPECT_EQ(keywordsOf(b), QStringList({ "Sea", "Sky", "Beach" }));

    // "bear" typed in another case takes the saved spelling, unless something was deleted.
    show({ a }, { a.id() });
    field = openAddRow();
    typeReturn(field, QStringLiteral("BEAR"));
    EXPECT_EQ(keywordsOf(a), QStringList({ "Sea", "Beach", "bear" }));
    block = keywords();
    QTest::keyClick(block->navProxy(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([block] { return block->editorField() && block->editorField()->hasFocus(); }));
    // Leaves "SEA" in the field after a deletion, so the saved spelling is not put in its place.
    // The item already has "Sea", which is the same keyword apart from case.
    QTest::keyClicks(block->editorField(), QStringLiteral("SEAX"));
    QTest::keyClick(block->editorField(), Qt::Key_Backspace);
    // A value that differs only by case adds nothing and leaves the add row open, empty.
    QTest::keyClick(block->editorField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(keywordsOf(a), QStringList({ "Sea", "Beach", "bear" }));
    EXPECT_TRUE(block->addEditing());
    EXPECT_EQ(block->editorField()->text(), QString());

    // Three pasted lines add three keywords in one step.
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo\nthree"));
    QTest::keyClick(block->editorField(), Qt::Key_V, Qt::ControlModifier);
    settle();
    EXPECT_EQ(keywordsOf(a), QStringList({ "Sea", "Beach", "bear", "one", "two", "three" }));
    // One Ctrl+Z takes back all three words, so the paste was a single undo step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(keywordsOf(a), QStringList({ "Sea", "Beach", "bear" }));
    // Undo changes the item's keywords only; a word once entered stays in the vocabulary as a
    // suggestion.
    EXPECT_EQ(Vocabulary::shared().suggestions(MetaField::keywords, QStringLiteral("thr")),
        QStringList({ "three" }));

    // Re-typing a value in another case replaces it.
    block = keywords();
    // The first click highlights the row and the second opens it for editing. The row is looked up
    // again in between, as it may have been redrawn.
    QTest::mouseClick(block->rowWidget(QStringLiteral("Sea"))->findChild<QLabel*>(), Qt::LeftButton);
    settle();
    QTest::mouseClick(block->rowWidget(QStringLiteral("Sea"))->findChild<QLabel*>(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([block] { return block->editorField() && block->editorField()->hasFocus(); }));
    block->editorField()->selectAll();
    typeReturn(block->editorField(), QStringLiteral("SEA"));
    // Editing an existing row may change just the case, and the value keeps its place in the list.
    // On the add row the same text counted as a duplicate.
    EXPECT_EQ(keywordsOf(a), QStringList({ "SEA", "Beach", "bear" }));
    ASSERT_TRUE(waitUntil([block] { return block->highlightedValue() == QStringLiteral("SEA"); }));
    // Called while XDG_DATA_HOME still names the temporary folder.
    Vocabulary::shared().saveAtQuit();
}

TEST_F(EditorsTest, TheEditMenusPasteOfLinesIsSeveralKeywordsAsThePasteKeyIs)
{
    const ImageAsset a = item("a.jpg", [](ExtendedMetadata& e) {
        e.setKeywords({ "sea" });
        e.setPeople({ "Ann" });
    });
    show({ a }, { a.id() });
    InfoPaneTextField* field = openAddRow();
    ASSERT_NE(field, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo\nthree"));
    MenuItemState paste { QStringLiteral("paste:") };
    // The menu asks whether the command applies to whatever has the focus, so the keyword field
    // must be open and focused before this.
    EXPECT_TRUE(CommandRouter::shared().validate(paste));
    ASSERT_TRUE(CommandRouter::shared().send(QStringLiteral("paste:")));
    settle();
    EXPECT_EQ(keywordsOf(a), QStringList({ "sea", "one", "two", "three" }));

    // In the people field the same paste stays one line of text.
    auto* people = editor<ListEditBlock>(QStringLiteral("listEditor:people"));
    ASSERT_NE(people, nullptr);
    QTest::mouseClick(people->promptWidget(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([people] { return people->editorField() && people->editorField()->hasFocus(); }));
    ASSERT_TRUE(CommandRouter::shared().send(QStringLiteral("paste:")));
    // Line breaks become spaces, as a person's name may not be split by accident, and the text
    // stays in the open entry for the user to commit.
    EXPECT_EQ(people->editorField()->text(), QStringLiteral("one two three"));
}

TEST_F(EditorsTest, RemovingWhileEditingStoresTheEditFirst)
{
    const ImageAsset a = item("a.jpg", [](ExtendedMetadata& e) { e.setPeople({ "Ann", "Bo" }); });
    show({ a }, { a.id() });
    auto* block = editor<ListEditBlock>(QStringLiteral("listEditor:people"));
    ASSERT_NE(block, nullptr);
    block->beginEdit(block->rows()[0]);
    ASSERT_TRUE(waitUntil([block] { return block->editorField() && block->editorField()->hasFocus(); }));
    block->editorField()->selectAll();
    QTest::keyClicks(block->editorField(), QStringLiteral("Anna"));
    // A change of the common list meanwhile does not rebuild the rows.
    library.editedListFields.set(
        { { MetaField::people, { { a.id(), QStringList { "Ann", "Bo", "Cy" } } } } });
    settle();
    EXPECT_EQ(block->rows().size(), 2);
    EXPECT_EQ(block->editorField()->text(), QStringLiteral("Anna"));
    // Works on the library's list, not on the rows shown: Ann, Bo, Cy becomes Anna, Bo, Cy when
    // the entry is stored, and then Anna, Cy. "Cy" survives although it was never shown while
    // editing.
    block->removeItem(QStringLiteral("Bo"));
    settle();
    EXPECT_EQ(
        library.editedListFields->value(MetaField::people).value(a.id()), QStringList({ "Anna", "Cy" }));
    EXPECT_EQ(block->rows().size(), 2);
}

TEST_F(EditorsTest, LocationShownCards)
{
    const ImageAsset a = item("a.jpg");
    show({ a }, { a.id() });
    auto* places = editor<PlacesEditBlock>(QStringLiteral("placesEditor"));
    ASSERT_NE(places, nullptr);
    // Without any place there is no card, so there is no part field to return.
    EXPECT_EQ(places->partField(0, 0), nullptr);
    // Adding a place ends the typing in progress elsewhere in the pane first.
    InfoPaneTextField* title = editor<TextFieldEditRow>(QStringLiteral("textEditor:title"))->field();
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Quay"));
    QTest::mouseClick(places->addButton(), Qt::LeftButton);
    // Stored by the click itself, checked before settle(), so the title is stored before the new
    // card can rebuild anything.
    EXPECT_EQ(library.editedTextFields->value(MetaField::title).value(a.id()), QStringLiteral("Quay"));
    settle();
    places = editor<PlacesEditBlock>(QStringLiteral("placesEditor"));
    QTest::mouseClick(places->addButton(), Qt::LeftButton);
    EXPECT_EQ(places->blankCards(), 2);
    // Removing a blank card stores nothing.
    const auto undoBefore = library.undoAction.get();
    places->removePlace(1);
    EXPECT_EQ(places->blankCards(), 1);
    EXPECT_EQ(library.undoAction.get().has_value(), undoBefore.has_value());
    // Blank cards live only in the editor. They reach the library once one of their parts has
    // text.
    EXPECT_EQ(library.editedLocationShown->value(a.id()).size(), 0);
    InfoPaneTextField* city = places->partField(0, 0)->field();
    city->setFocus();
    typeReturn(city, QStringLiteral("  Paris "));
    // Return in a card keeps the focus in the field, unlike in the single text rows, where it goes
    // to the item view.
    EXPECT_TRUE(city->hasFocus());
    grid->setFocus();
    settle();
    QList<ShownPlace> stored = library.editedLocationShown->value(a.id());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].city, QStringLiteral("Paris"));
    // Parts that were not filled in stay absent instead of being stored as empty text.
    EXPECT_EQ(stored[0].countryName, std::nullopt);
    // The blank card has turned into the stored place, so it is no longer counted as blank.
    EXPECT_EQ(places->blankCards(), 0);
    EXPECT_EQ(places->partField(0, 0)->field()->text(), QStringLiteral("Paris"));
    // Escape brings back the stored value; the same text again stores nothing.
    city = places->partField(0, 0)->field();
    city->setFocus();
    QTest::keyClicks(city, QStringLiteral("x"));
    QTest::keyClick(city, Qt::Key_Escape);
    EXPECT_EQ(city->text(), QStringLiteral("Paris"));
    // Clearing the only part leaves an empty place; removing it empties the list.
    city->selectAll();
    QTest::keyClick(city, Qt::Key_Delete);
    QTest::keyClick(city, Qt::Key_Return);
    settle();
    stored = library.editedLocationShown->value(a.id());
    // A place whose last part is cleared is not dropped by itself: the list still has one entry,
    // now with no parts, until its card is removed.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].isEmpty());
    places->removePlace(0);
    settle();
    EXPECT_TRUE(library.editedLocationShown->value(a.id()).isEmpty());

    // Different places are mixed: no card.
    const ImageAsset b = item("b.jpg", [](ExtendedMetadata& e) {
        ShownPlace p;
        p.city = QStringLiteral("Rome");
        e.setLocationShown(QList<ShownPlace> { p });
    });
    show({ a, b }, { a.id(), b.id() });
    places = editor<PlacesEditBlock>(QStringLiteral("placesEditor"));
    EXPECT_NE(places->findChild<QWidget*>(QStringLiteral("placesMixed")), nullptr);
    // Adding is not offered while the places are mixed, as there is no common list to add to.
    EXPECT_EQ(places->addButton(), nullptr);
}

TEST(SuggestionPanelTest, SizeHighlightAndHiding)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 120, 20);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SuggestionPanel& panel = SuggestionPanel::shared();
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("word %1").arg(i);
    QString picked;
    panel.show(twelve, field, [&picked](const QString& v) { picked = v; });
    ASSERT_TRUE(panel.isVisible());
    // Twelve words do not make the panel twelve rows tall: the height stops at 154, and the rest
    // has to be scrolled to.
    EXPECT_EQ(panel.panel()->height(), 8 * 19 + 2);
    // The field is 120 wide and the panel 160, while a field of 300 further down gives a panel of
    // 300. The panel follows the field but does not get narrower than 160 here.
    EXPECT_EQ(panel.panel()->width(), 160);
    // It belongs to the field's window, where windows get no position (Wayland) placed against it.
    ASSERT_TRUE(panel.panel()->windowHandle());
    EXPECT_EQ(panel.panel()->windowHandle()->transientParent(), window.windowHandle());
    EXPECT_EQ(panel.highlighted(), std::nullopt);
    // With nothing highlighted, a step up starts at the last word. A step down from there stays
    // put and does not wrap to the first.
    panel.moveHighlight(-1);
    EXPECT_EQ(panel.highlighted(), QStringLiteral("word 11"));
    panel.moveHighlight(1);
    EXPECT_EQ(panel.highlighted(), QStringLiteral("word 11"));
    // A click on a row picks it.
    auto* rows = panel.panel()->findChild<QListWidget*>();
    ASSERT_NE(rows, nullptr);
    // Clicks the third row. Item rectangles are in the viewport's coordinates, so the click goes
    // to the viewport and not to the list widget.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(2)).center());
    ASSERT_TRUE(waitUntil([&picked] { return !picked.isEmpty(); }));
    EXPECT_EQ(picked, QStringLiteral("word 2"));
    field->setGeometry(10, 10, 300, 20);
    panel.show({ "a" }, field, [](const QString&) {});
    EXPECT_EQ(panel.panel()->width(), 300);
    EXPECT_EQ(panel.highlighted(), std::nullopt);
    // Showing the panel again cleared the highlight, so a step down starts at the first word.
    panel.moveHighlight(1);
    EXPECT_EQ(panel.highlighted(), QStringLiteral("a"));
    // Shown for a field of another window, it belongs to that one.
    QWidget second;
    auto* other = new QLineEdit(&second);
    other->setGeometry(10, 10, 120, 20);
    second.resize(300, 200);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    // The one shared panel is passed from window to window, so each show() must set its parent
    // window again; the call after this one moves it back.
    panel.show({ "b" }, other, [](const QString&) {});
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.panel()->windowHandle()->transientParent(), second.windowHandle());
    panel.show({ "a" }, field, [](const QString&) {});
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.panel()->windowHandle()->transientParent(), window.windowHandle());
    // Moving the window hides it, and a hidden panel highlights nothing.
    window.move(window.pos() + QPoint(30, 30));
    // The move reaches the window as an event, so events have to run before the panel can react to
    // it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.highlighted(), std::nullopt);
    // An empty list of suggestions opens no panel, so callers need not test for that case
    // themselves.
    panel.show({}, field, [](const QString&) {});
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace vt
