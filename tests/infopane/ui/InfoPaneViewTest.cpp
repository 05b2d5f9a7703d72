/*
 * Tests the info pane and three of its parts (the row that opens files in other applications, the
 * date block and the collapsed strip) as live widgets. Most pane tests put items and a selection
 * into an ImageLibrary, refresh, then find rows by label and compare the texts of their labels. A
 * refresh may return before a large selection is worked out, so such tests wait on the event loop
 * with waitUntil before reading rows. Hooks on the pane and the thumbnail store count calls or
 * hold back a read, which shows what was drawn or formatted again. The last test makes a real JPEG
 * with external tools and takes it through the details reader to the pane.
 */
#include "infopane/ui/InfoPane.h"

#include "app/ui/Appearance.h"
#include "capture/UnitsPrefs.h"
#include "details/DetailsPass.h"
#include "infopane/InfoPaneColumns.h"
#include "infopane/InfoPaneListTexts.h"
#include "infopane/ui/EditRows.h"
#include "library/LibraryViewSettings.h"
#include "platform/NotificationCenter.h"

#include "infopane/ui/DateBlockView.h"
#include "infopane/ui/InfoPaneCollapsedStrip.h"
#include "infopane/ui/OpenInRow.h"
#include "library/ImageAsset.h"
#include "library/FieldTexts.h"
#include "library/ImageLibrary.h"
#include "library/ThumbnailStore.h"
#include "platform/WorkPool.h"
#include "platform/ui/ElidedPushButton.h"
#include "support/MenuButtonArrow.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>

namespace vt {
namespace {

using Fill = std::function<void(ExtendedMetadata&)>;

// Builds an item without a file behind it. Each call makes a new UUID, so two items with the same
// name are still different items; a test that changes an item has to keep the object and set it
// again.
ImageAsset item(const QString& name, const Fill& fill = {}, std::optional<LabelColor> label = std::nullopt)
{
    ImageAsset asset(QUuid::createUuid(), QStringLiteral("/photos/") + name, ImageAsset::extensionOf(name));
    AssetMetadata record;
    record.sizeBytes = 1200000;
    record.pixelWidth = 4000;
    record.pixelHeight = 3000;
    ExtendedMetadata ext;
    // An empty std::function throws when called, and the default fill is empty.
    if (fill)
        fill(ext);
    // Stored even when nothing was filled in, so tests can later edit the details through
    // updateMetadata without first creating the record.
    record.extendedMetadata = ext;
    asset.setMetadata(record);
    asset.setLabel(label);
    return asset;
}

// Collects the non-empty label texts under a row at any depth, so a plain row reads as its name
// and its value, such as "Make", "Maker". Text inside a line edit is not a label and does not
// appear. A null row gives an empty list, which lets a missing row fail a comparison instead of
// crashing it.
QStringList texts(QWidget* row)
{
    QStringList list;
    if (!row)
        return list;
    for (QLabel* label : row->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            list.append(label->text());
    return list;
}

// Matches the whole text exactly and finds disabled buttons too, so callers check isEnabled
// themselves. A null parent, such as an absent banner, gives null.
QPushButton* button(QWidget* in, const QString& text)
{
    if (!in)
        return nullptr;
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Saves a picture of the widget when VT_SCREENSHOT_DIR names a folder.
void shoot(QWidget* widget, const QString& name)
{
    // Lets pending layout and resize events finish first, or the picture could show the widget at
    // its old geometry.
    QCoreApplication::processEvents();
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"))
        widget->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

class InfoPaneViewTest : public ::testing::Test {
protected:
    // Fixes the digit grouping that the titles rely on, such as "1,234 items". The pane is already
    // constructed when SetUp runs, but show() refreshes it afterwards, so the texts checked are
    // written in this locale.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Sets the items before the selection that names them, then refreshes directly, so a test of a
    // few items can read the rows as soon as this returns.
    void show(const QList<ImageAsset>& items, const ImageLibrary::IDSet& selected)
    {
        library.assets.set(items);
        library.selectedIDs.set(selected);
        pane.refreshNow();
    }

    ImageLibrary library;
    // Declared after the library it refers to, so it is built later and destroyed first.
    InfoPane pane { library };
};

TEST_F(InfoPaneViewTest, NothingSelected)
{
    // The library holds an item that is not selected, which keeps this apart from the case of an
    // empty library.
    show({ item("a.jpg") }, {});
    EXPECT_TRUE(pane.titleLabel()->text().isEmpty());
    EXPECT_EQ(pane.banner(), nullptr);
    QStringList headers;
    // Section headers are recognised by their object name. The prefix has eight characters, so
    // mid(8) turns "section:Photo EXIF" into "Photo EXIF".
    for (QPushButton* b : pane.scrollArea()->widget()->findChildren<QPushButton*>())
        if (b->objectName().startsWith(QStringLiteral("section:")))
            headers.append(b->objectName().mid(8));
    EXPECT_EQ(headers.size(), 9);
    // Rows limited to kinds hide; the others show "-".
    EXPECT_EQ(pane.rowFor(QStringLiteral("Duration")), nullptr);
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "-" }));
}

TEST_F(InfoPaneViewTest, WithNothingSelectedAChangeOfTheItemsDrawsNothingAgain)
{
    ImageAsset a = item("a.jpg");
    show({ a }, {});
    // A QPointer becomes null when its widget is deleted. With a raw pointer, a new widget
    // allocated at the same address could pass for the old one, and the comparison below would
    // prove nothing.
    const QPointer<QWidget> drawn = pane.scrollArea()->widget();
    ASSERT_TRUE(drawn);
    a.updateMetadata(
        [](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setMake(QStringLiteral("Other")); });
    // The item goes back under the same ID with other details, as after a second read of its file.
    library.assets.set({ a });
    // Passing false lets the pane keep what it has drawn when nothing it shows has changed; the
    // unchanged content widget is the proof.
    pane.refreshNow(false);
    EXPECT_EQ(pane.scrollArea()->widget(), drawn.data());

    // Shown, the same change draws the rows again.
    library.selectedIDs.set({ a.id() });
    pane.refreshNow(false);
    const QPointer<QWidget> shown = pane.scrollArea()->widget();
    EXPECT_NE(shown.data(), drawn.data());
    a.updateMetadata(
        [](std::optional<AssetMetadata>& m) { m->extendedMetadata.edit().setMake(QStringLiteral("Third")); });
    library.assets.set({ a });
    pane.refreshNow(false);
    EXPECT_NE(pane.scrollArea()->widget(), shown.data());
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Third" }));
}

TEST_F(InfoPaneViewTest, WithNothingSelectedAChangeOfFileStatesOrEditsDrawsNothingAgain)
{
    const ImageAsset a = item("a.jpg");
    const ImageAsset b = item("b.jpg");
    show({ a, b }, {});
    const QPointer<QWidget> drawn = pane.scrollArea()->widget();
    ASSERT_TRUE(drawn);
    // Missing files, files that can't be shown and an edited rating are changed over two
    // refreshes. None of them concerns a selected item, so neither refresh may replace the
    // content.
    library.missingIDs.set({ a.id(), b.id() });
    pane.refreshNow(false);
    library.cantShowIDs.set({ b.id() });
    library.editedRatings.set({ { a.id(), 3 } });
    pane.refreshNow(false);
    EXPECT_EQ(pane.scrollArea()->widget(), drawn.data());
    EXPECT_EQ(pane.banner(), nullptr);

    // The states count again once an item is shown.
    library.selectedIDs.set({ a.id() });
    pane.refreshNow(false);
    EXPECT_NE(pane.scrollArea()->widget(), drawn.data());
    ASSERT_NE(pane.banner(), nullptr);
    const QPointer<QWidget> banner = pane.banner();
    // The missing state moves from the item shown to the other one, so the banner drawn for the
    // first must not stay.
    library.missingIDs.set({ b.id() });
    pane.refreshNow(false);
    EXPECT_NE(pane.banner(), banner.data());

    // Back to nothing: the empty rows are drawn once, then stand.
    library.selectedIDs.set({});
    pane.refreshNow(false);
    EXPECT_EQ(pane.banner(), nullptr);
    // Taken only after the pane has gone back to the empty rows, as that change of selection does
    // replace the content. The state changes that follow must leave this widget in place.
    const QPointer<QWidget> empty = pane.scrollArea()->widget();
    library.missingIDs.set({});
    library.editedRatings.set({});
    pane.refreshNow(false);
    EXPECT_EQ(pane.scrollArea()->widget(), empty.data());
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "-" }));
}

// The title takes a label colour only when the selected items share the label. Two green items
// give green text; adding one without a label brings back the application's own text colour.
TEST_F(InfoPaneViewTest, TitleOfOneAndOfManyItems)
{
    const ImageAsset one = item("IMG_0001.JPG", {}, LabelColor::green);
    const ImageAsset two = item("IMG_0002.JPG", {}, LabelColor::green);
    show({ one, two }, { one.id() });
    EXPECT_EQ(pane.titleLabel()->text(), QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(pane.titleLabel()->accessibleName(), QStringLiteral("File name: IMG_0001.JPG"));
    show({ one, two }, { one.id(), two.id() });
    EXPECT_EQ(pane.titleLabel()->text(), QStringLiteral("2 items"));
    EXPECT_EQ(pane.titleLabel()->accessibleName(), QStringLiteral("2 items"));
    EXPECT_EQ(pane.titleLabel()->palette().color(QPalette::WindowText), QColor(48, 209, 48));
    const ImageAsset plain = item("c.jpg");
    show({ one, two, plain }, { one.id(), two.id(), plain.id() });
    EXPECT_EQ(pane.titleLabel()->palette().color(QPalette::WindowText),
        QApplication::palette().color(QPalette::WindowText));

    // More than 999 items are needed for the count to get a thousands separator. The title is
    // right straight after the refresh, whether or not the rows are.
    QList<ImageAsset> many;
    ImageLibrary::IDSet ids;
    for (int i = 0; i < 1234; ++i) {
        many.append(item(QStringLiteral("m%1.jpg").arg(i)));
        ids.insert(many.last().id());
    }
    show(many, ids);
    EXPECT_EQ(pane.titleLabel()->text(), QStringLiteral("1,234 items"));
}

// Make and Title agree and show their value, Model differs and shows "-", and keywords that differ
// read "Multiple values".
TEST_F(InfoPaneViewTest, MixedSelectionShowsHyphensAndMultipleValues)
{
    const ImageAsset a = item("a.jpg", [](ExtendedMetadata& e) {
        e.setMake(QStringLiteral("Maker"));
        e.setModel(QStringLiteral("One"));
        e.setTitle(QStringLiteral("Harbour"));
        e.setKeywords({ "sea" });
    });
    const ImageAsset b = item("b.jpg", [](ExtendedMetadata& e) {
        e.setMake(QStringLiteral("Maker"));
        e.setModel(QStringLiteral("Two"));
        e.setTitle(QStringLiteral("Harbour"));
        e.setKeywords({ "sea", "boat" });
    });
    // The rows as they read without the editors.
    pane.editors = nullptr;
    show({ a, b }, { a.id(), b.id() });
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Maker" }));
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Model"))), QStringList({ "Model", "-" }));
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Title"))), QStringList({ "Title", "Harbour" }));
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Keywords"))), QStringList({ "Keywords", "Multiple values" }));
    // An unsaved edit counts before the file's value.
    library.editedListFields.set({ { MetaField::keywords, { { b.id(), QStringList { "sea" } } } } });
    pane.refreshNow();
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Keywords"))), QStringList({ "Keywords", "sea" }));
}

TEST_F(InfoPaneViewTest, MissingFileBannerLocatesTheItemShown)
{
    const ImageAsset gone = item("gone.jpg");
    const ImageAsset other = item("other.jpg");
    library.missingIDs.set({ gone.id() });
    show({ gone, other }, { other.id() });
    EXPECT_EQ(pane.banner(), nullptr);
    // The slideshow's current item takes the place of the selection: the selected file is present,
    // yet the banner appears for the missing one.
    pane.setSlideshowCurrentID(gone.id());
    pane.refreshNow();
    ASSERT_NE(pane.banner(), nullptr);
    EXPECT_TRUE(texts(pane.banner()).contains(QStringLiteral("File not found")));
    QPushButton* locate = button(pane.banner(), QStringLiteral("Locate Missing\u2026"));
    ASSERT_NE(locate, nullptr);
    // Not available until Locate Missing is installed.
    EXPECT_FALSE(locate->isEnabled());
    QSet<QUuid> asked;
    // Installing the callback alone does not change a banner already drawn; the refresh after it
    // is what enables the button.
    pane.locateMissing = [&asked](const QSet<QUuid>& ids) { asked = ids; };
    pane.refreshNow();
    // Looked up again because the refresh may have replaced the banner, and the earlier pointer
    // would then belong to the old one.
    locate = button(pane.banner(), QStringLiteral("Locate Missing\u2026"));
    ASSERT_TRUE(locate && locate->isEnabled());
    locate->click();
    // The slideshow's item, not the selection.
    EXPECT_EQ(asked, QSet<QUuid>({ gone.id() }));
    // The Open With row leaves a missing file out.
    EXPECT_EQ(pane.openInRow(), nullptr);
}

TEST_F(InfoPaneViewTest, GroupsBannerForSeveralItems)
{
    const ImageAsset gone = item("gone.jpg");
    const ImageAsset trashed = item("trashed.jpg");
    library.missingIDs.set({ gone.id() });
    library.fileNotes.set({ { trashed.id(), FileNote::inTrash() } });
    // Each item has a different problem, so the banner needs two lines with a count of 1 each
    // rather than one line with a count of 2.
    show({ gone, trashed }, { gone.id(), trashed.id() });
    ASSERT_NE(pane.banner(), nullptr);
    const QStringList shown = texts(pane.banner());
    EXPECT_TRUE(shown.contains(QStringLiteral("1 selected item cannot be found")));
    EXPECT_TRUE(shown.contains(QStringLiteral("1 selected item is in the Trash")));
    EXPECT_NE(button(pane.banner(), QStringLiteral("Legend")), nullptr);
}

// A row is disabled only when the whole selection was replaced. With two of two replaced, Title is
// disabled; with one of two it is usable again.
TEST_F(InfoPaneViewTest, ReplacedItemsDisableTheRows)
{
    const ImageAsset a = item("a.jpg");
    const ImageAsset b = item("b.jpg");
    library.changedIDs.set({ a.id(), b.id() });
    show({ a, b }, { a.id(), b.id() });
    EXPECT_FALSE(pane.rowFor(QStringLiteral("Title"))->isEnabled());
    library.changedIDs.set({ a.id() });
    pane.refreshNow();
    EXPECT_TRUE(pane.rowFor(QStringLiteral("Title"))->isEnabled());
}

TEST_F(InfoPaneViewTest, HeadersToggleSectionsAndTheButtonCollapses)
{
    const ImageAsset a = item("a.jpg", [](ExtendedMetadata& e) { e.setMake(QStringLiteral("Maker")); });
    show({ a }, { a.id() });
    int commits = 0;
    // Counts the requests to commit text being typed. Toggling a section and collapsing the pane
    // must each ask once, as both can take an editor off the screen; hence 1 and then 2 below.
    pane.commitTyping = [&commits] { ++commits; };
    auto* header = pane.scrollArea()->widget()->findChild<QPushButton*>(QStringLiteral("section:Photo EXIF"));
    ASSERT_NE(header, nullptr);
    header->click();
    EXPECT_FALSE(library.infoPaneExpandedSections->contains(QStringLiteral("Photo EXIF")));
    // The setting changes during the click, but the row may go only on a later turn of the event
    // loop, so this waits.
    EXPECT_TRUE(test::waitUntil([&] { return pane.rowFor(QStringLiteral("Make")) == nullptr; }));
    EXPECT_EQ(commits, 1);

    // Found by type alone, which returns the first tool button under the pane. Another QToolButton
    // found earlier would be clicked in its place.
    auto* collapse = pane.findChild<QToolButton*>();
    ASSERT_NE(collapse, nullptr);
    collapse->click();
    EXPECT_TRUE(library.infoPaneCollapsed.get());
    EXPECT_EQ(commits, 2);
}

TEST_F(InfoPaneViewTest, TheSelectionIsFollowed)
{
    const ImageAsset a = item("a.jpg", [](ExtendedMetadata& e) { e.setMake(QStringLiteral("First")); });
    const ImageAsset b = item("b.jpg", [](ExtendedMetadata& e) { e.setMake(QStringLiteral("Second")); });
    show({ a, b }, { a.id() });
    // No refresh is called after this; the pane has to notice the new selection and draw by itself
    // from the event loop.
    library.selectedIDs.set({ b.id() });
    EXPECT_TRUE(
        test::waitUntil([&] { return texts(pane.rowFor(QStringLiteral("Make"))).contains("Second"); }));
}

TEST_F(InfoPaneViewTest, EditorsAreKeptWhileTheirIdentityStays)
{
    const ImageAsset a = item("a.jpg", [](ExtendedMetadata& e) { e.setTitle(QStringLiteral("Harbour")); });
    const ImageAsset b = item("b.jpg");
    int made = 0;
    QStringList identities;
    // The pane offers the editor it already has for a field. Returning that one keeps it with its
    // draft, returning a new widget replaces it, and returning null, as for the fields other than
    // Title, leaves the row without an editor from here.
    pane.editors = [&](const EditorRequest& request, QWidget* existing, QWidget* parent) -> QWidget* {
        if (request.field.label != QLatin1String("Title"))
            return nullptr;
        // Recorded on each request, also when the editor is kept, so the first and last entries
        // can be compared across selections.
        identities.append(request.identity);
        if (existing)
            return existing;
        ++made;
        auto* editor = new QLineEdit(request.common.text, parent);
        editor->setObjectName(QStringLiteral("titleEditor"));
        return editor;
    };
    show({ a, b }, { a.id() });
    auto* editor = pane.findChild<QLineEdit*>(QStringLiteral("titleEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Harbour"));
    // Differs from the file's "Harbour", so an editor made anew from the request would be noticed
    // by its text as well as by its address.
    editor->setText(QStringLiteral("Harbour at"));
    // Another change of the library draws again with the same editor and its draft.
    library.editedRatings.set({ { a.id(), 3 } });
    pane.refreshNow();
    EXPECT_EQ(pane.findChild<QLineEdit*>(QStringLiteral("titleEditor")), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("Harbour at"));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(identities.last().endsWith(QStringLiteral("|title")));
    // Another selection makes a new one.
    library.selectedIDs.set({ b.id() });
    pane.refreshNow();
    EXPECT_EQ(made, 2);
    EXPECT_NE(identities.last(), identities.first());
}

// Items with a make, many enough to be worked out between the window's events.
QList<ImageAsset> many(int count, const QString& make)
{
    QList<ImageAsset> items;
    for (int i = 0; i < count; ++i)
        items.append(item(make + QString::number(i) + QStringLiteral(".jpg"), [make, i](ExtendedMetadata& e) {
            e.setMake(make);
            // Models alternate between "0" and "1", so with two or more items the Model row shows
            // "-" while Make shows the common value.
            e.setModel(QString::number(i % 2));
        }));
    return items;
}

ImageLibrary::IDSet idsOf(const QList<ImageAsset>& items)
{
    ImageLibrary::IDSet ids;
    for (const ImageAsset& item : items)
        ids.insert(item.id());
    return ids;
}

TEST_F(InfoPaneViewTest, ALargeSelectionShowsItsRowsOnceWorkedOut)
{
    const QList<ImageAsset> northwind = many(3000, QStringLiteral("Northwind"));
    const ImageAsset other
        = item("other.jpg", [](ExtendedMetadata& e) { e.setMake(QStringLiteral("Eastwind")); });
    // A single item is shown first so that rows exist which the large selection has to clear.
    show(QList<ImageAsset>(northwind) << other, { other.id() });
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Eastwind" }));

    library.selectedIDs.set(idsOf(northwind));
    pane.refreshNow();
    // At once: the new title, and no row of the item shown before.
    EXPECT_EQ(pane.titleLabel()->text(), QStringLiteral("3,000 items"));
    // Checked before the event loop runs again. Values left over from the earlier item would read
    // as if they belonged to the 3,000.
    EXPECT_EQ(pane.rowFor(QStringLiteral("Make")), nullptr);
    // The rows follow from the window's event loop.
    ASSERT_TRUE(test::waitUntil([&] { return pane.rowFor(QStringLiteral("Make")) != nullptr; }));
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Northwind" }));
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Model"))), QStringList({ "Model", "-" }));
}

// Over Select All of many items that agree, each value row formats a few items;
// drawing again formats none, and neither does a rating of every item, which
// only the rating row reads. New details are formatted again.
TEST_F(InfoPaneViewTest, ARatingOnAllOfALargeSelectionFormatsNoValueRowAgain)
{
    QHash<QString, int> asked;
    // Wraps the list's text function: it counts the call under the column's key and passes it on,
    // so the rows read the same as without counting.
    pane.columns.text = [&asked, listText = InfoPaneColumns::listTexts().text](
                            const QString& key, const ImageAsset& item, const ImageLibrary& library) {
        ++asked[key];
        return listText(key, item, library);
    };
    auto askedInAll = [&asked] {
        int all = 0;
        // as_const keeps the range-for from detaching the hash, which could copy it.
        for (const int n : std::as_const(asked))
            all += n;
        return all;
    };
    // Gives no value while the row is absent, is of another type or shows no rating, so it can be
    // polled at any moment while the pane redraws.
    auto rating = [this] {
        auto* row = qobject_cast<RatingEditRow*>(pane.rowFor(QStringLiteral("Rating")));
        return row ? row->shownRating() : std::nullopt;
    };
    QList<ImageAsset> items;
    for (int i = 0; i < 3000; ++i)
        items.append(item(QString::number(i) + QStringLiteral(".jpg"), [i](ExtendedMetadata& e) {
            e.setMake(QStringLiteral("Northwind"));
            e.setIso(200);
            // The capture date differs from item to item while make and ISO agree, so the
            // selection holds both agreeing and differing values.
            e.setCaptureDate(PlistDate { 7e8 + i });
        }));
    const ImageLibrary::IDSet all = idsOf(items);
    show(items, { items.first().id() });
    // Drops the calls made for the single item, so the counts below belong to the large selection
    // alone. It has to come before the selection changes.
    asked.clear();

    library.selectedIDs.set(all);
    // All three conditions are needed. Just after the selection is set, the pane may not have
    // started yet, so it would report no work in progress while still showing the single item's
    // Make row.
    ASSERT_TRUE(test::waitUntil([&] {
        return pane.selected().size() == 3000 && !pane.workingOut() && pane.rowFor(QStringLiteral("Make"));
    }));
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Northwind" }));
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("ISO Speed"))), QStringList({ "ISO Speed", "200" }));
    // The limit does not grow with the selection: for 3,000 items a column may format at most 2
    // texts, and "size" at most 4. Formatting each item would give 3,000 for one column.
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        EXPECT_LE(it.value(), it.key() == QLatin1String("size") ? 4 : 2) << it.key().toStdString();
    const int selectAll = askedInAll();
    // Guards the checks that follow: had the counting function never been called, the limits and
    // the equal totals would hold without proving anything.
    EXPECT_GT(selectAll, 0);

    // A repeated refresh of the same selection must reuse the texts, so the total stays exactly
    // the same.
    pane.refreshNow();
    ASSERT_TRUE(test::waitUntil([&] { return !pane.workingOut(); }));
    EXPECT_EQ(askedInAll(), selectAll);

    library.setRating(4, all);
    // Waits for the new rating itself, as the pane can be idle both before it takes up the change
    // and after it.
    ASSERT_TRUE(test::waitUntil([&] { return !pane.workingOut() && rating() == 4; }));
    EXPECT_EQ(askedInAll(), selectAll);
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Northwind" }));

    for (ImageAsset& item : items)
        item.updateMetadata([](std::optional<AssetMetadata>& m) {
            ExtendedMetadata e = *m->extendedMetadata;
            e.setMake(QStringLiteral("Eastwind"));
            m->extendedMetadata = e;
        });
    library.assets.set(items);
    // value(1) gives an empty string when the list is too short, so the condition is merely false
    // while the row is missing.
    ASSERT_TRUE(test::waitUntil([&] {
        return !pane.workingOut() && texts(pane.rowFor(QStringLiteral("Make"))).value(1) == "Eastwind";
    }));
    EXPECT_GT(askedInAll(), selectAll);
    // The rating was set through the library, not in the items' details, so it outlasts the
    // replaced details.
    EXPECT_EQ(rating(), 4);
}

TEST_F(InfoPaneViewTest, TheValuesOfItemsNoLongerShownAreDropped)
{
    const QList<ImageAsset> north = many(2000, QStringLiteral("Northwind"));
    const QList<ImageAsset> east = many(2500, QStringLiteral("Eastwind"));
    const ImageAsset one
        = item("one.jpg", [](ExtendedMetadata& e) { e.setMake(QStringLiteral("Southwind")); });
    // Every draw of a row asks for its editor with the items drawn.
    QList<qsizetype> drawnFor;
    pane.editors = [&drawnFor](const EditorRequest& request, QWidget*, QWidget*) -> QWidget* {
        if (request.field.label == QLatin1String("Title"))
            drawnFor.append(request.inputs.selected.size());
        return nullptr;
    };
    // Starts working out 2,000 items and then selects 2,500 others before the event loop has run.
    // Only the second selection may be drawn, so the list holds 2500 and no 2000.
    show(QList<ImageAsset>(north) << east << one, idsOf(north));
    library.selectedIDs.set(idsOf(east));
    pane.refreshNow();
    ASSERT_TRUE(test::waitUntil([&] { return !pane.workingOut(); }));
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Eastwind" }));
    EXPECT_EQ(drawnFor, QList<qsizetype>({ 2500 }));

    // One item chosen while many are worked out shows at once, and stays.
    library.selectedIDs.set(idsOf(north));
    pane.refreshNow();
    // Holds only because the event loop has not run since the refresh; the work must still be
    // pending for the next selection to interrupt it.
    EXPECT_TRUE(pane.workingOut());
    library.selectedIDs.set({ one.id() });
    pane.refreshNow();
    EXPECT_FALSE(pane.workingOut());
    // Gives leftover work for the 2,000 items several turns in which it could wrongly draw over
    // the single item.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Southwind" }));
    EXPECT_EQ(drawnFor, QList<qsizetype>({ 2500, 1 }));
}

TEST_F(InfoPaneViewTest, ValuesAreWorkedOutAgainWhenWhatTheyReadChanges)
{
    // Counts the asks for the contact column's text.
    int asked = 0;
    // The pane's own texts, without raw keys.
    InfoPaneColumns::Source counted;
    counted.text = [&asked](const QString& key, const ImageAsset& item, const ImageLibrary& library) {
        // The comparison adds 1 for the contact column and 0 for the others.
        asked += key == QLatin1String("contact");
        return InfoPaneColumns::fallbackText(key, item, library);
    };
    pane.columns = counted;
    // Returns a change for updateMetadata that sets only the contact. It keeps the pointer, not
    // the characters, so the text passed must outlive the returned function, as a string literal
    // does.
    auto contact = [](const char* text) {
        return [text](std::optional<AssetMetadata>& m) {
            ExtendedMetadata e = *m->extendedMetadata;
            e.setContact(QString::fromUtf8(text));
            m->extendedMetadata = e;
        };
    };
    ImageAsset asset = item("a.jpg");
    asset.updateMetadata(contact("Old"));
    show({ asset }, { asset.id() });
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Contact"))), QStringList({ "Contact", "Old" }));
    EXPECT_EQ(asked, 1);
    // Drawing again, or opening and closing sections, asks no row again.
    pane.refreshNow();
    LibraryViewSettings::toggleInfoPaneSection(library, QStringLiteral("Media Info"));
    // Neither a full refresh nor one after toggling a section changes the item's details, so the
    // count stays at 1.
    pane.refreshNow(false);
    EXPECT_EQ(asked, 1);
    // A re-read of the item does.
    asset.updateMetadata(contact("New"));
    library.assets.set({ asset });
    pane.refreshNow(false);
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Contact"))), QStringList({ "Contact", "New" }));
    EXPECT_EQ(asked, 2);
    // A label written leaves the details and their texts alone, though the label shows.
    asset.setLabel(LabelColor::red);
    // The flag covers just this one set() and is down again before the refresh. The Label row
    // still follows the new label, while the contact text is not asked for a third time.
    library.labelOnlyWrite = true;
    library.assets.set({ asset });
    library.labelOnlyWrite = false;
    pane.refreshNow(false);
    EXPECT_EQ(texts(pane.rowFor(QStringLiteral("Label"))), QStringList({ "Label", "Red" }));
    EXPECT_EQ(asked, 2);
    // New units ask again.
    NotificationCenter::shared().post(UnitsPrefs::kChanged);
    EXPECT_TRUE(test::waitUntil([&] { return asked == 3; }));
}

// A stored picture still in the package is read off the main thread, as its
// share may not answer: the pane shows no size until the read ends, then the
// size without anything else changing.
TEST_F(InfoPaneViewTest, TheThumbnailSizeOfAPictureInThePackageArrivesFromTheBackground)
{
    const ImageAsset asset = item("packaged.jpg");
    ThumbnailStore& store = library.thumbnailStore;
    // Lists the picture as stored without writing a file; the bytes come from the reader installed
    // below.
    store.onDisk.insert(ThumbnailStore::fileName(asset.id(), ThumbnailStore::jpg()));
    std::promise<void> answered;
    // A shared future lets more than one read wait for the same signal, each through its own copy.
    std::shared_future<void> answers = answered.get_future().share();
    std::atomic_int onMain { 0 };
    QThread* const main = QThread::currentThread();
    // Hands back the read as a function instead of running it, so the thread that calls the result
    // is the one measured. The inner function copies the future but refers to the test's other
    // locals, which must therefore outlive it.
    store.packageReader = [&, answers](const QString&) -> ThumbnailStore::Fetch {
        return [&, answers] {
            // The main thread gives the signal further down, so waiting here on that thread would
            // only stall the test; it is counted instead. Other threads wait at most 20 seconds,
            // so a test gone wrong still ends.
            if (QThread::currentThread() == main)
                ++onMain;
            else
                answers.wait_for(std::chrono::seconds(20));
            return std::optional<QByteArray>(QByteArray(2048, 'p'));
        };
    };
    show({ asset }, { asset.id() });
    const QString size = FieldTexts::byteText(2048, FieldTexts::ByteStyle::infoPane);
    // The read cannot have finished, since its signal is not yet given, so the size must be
    // missing from the row.
    EXPECT_FALSE(texts(pane.rowFor(QStringLiteral("Thumbnail Size"))).contains(size));
    // Drawn again while the read waits: still nothing.
    pane.refreshNow();
    EXPECT_FALSE(texts(pane.rowFor(QStringLiteral("Thumbnail Size"))).contains(size));
    answered.set_value();
    EXPECT_TRUE(test::waitUntil(
        [&] { return texts(pane.rowFor(QStringLiteral("Thumbnail Size"))).contains(size); }));
    EXPECT_EQ(onMain.load(), 0);
    // The read refers to locals of this test, so the pool has to finish before they go. The checks
    // above are EXPECT, not ASSERT, which would return before this wait.
    vt::WorkPool::shared()->waitForDone();
}

TEST(OpenInRowTest, ButtonAndMenuFollowTheApplicationsFound)
{
    QTemporaryDir dir;
    const QString apps = dir.filePath(QStringLiteral("applications"));
    QDir().mkpath(apps);
    // An ASSERT inside this lambda leaves only the lambda, not the test. The file is flushed and
    // closed when the lambda ends, before a row looks for it.
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(apps + QStringLiteral("/viewer.desktop"),
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %F\nMimeType=image/jpeg;\n");
    write(apps + QStringLiteral("/painter.desktop"),
        "[Desktop Entry]\nType=Application\nName=Painter\nExec=painter %f\nMimeType=image/jpeg;\n");
    // Names Painter as the default although Viewer also takes JPEGs; that decides the button's
    // title and the "(default)" mark in the menu.
    write(dir.filePath(QStringLiteral("mimeapps.list")),
        "[Default Applications]\nimage/jpeg=painter.desktop;\n");
    OpenIn::Places mine;
    mine.applicationDirs = { apps };
    mine.configDirs = { dir.path() };
    // The applications found are cached beyond a single row, so a list from an earlier test must
    // be dropped before these folders are searched.
    OpenIn::forgetCache();

    OpenInRow row(nullptr, mine);
    // The test makes no file at this path, so the type has to follow from the name.
    row.setPaths({ QStringLiteral("/p/a.jpg") });
    // Found in the background: "Open in…" and a disabled menu until then.
    EXPECT_TRUE(test::waitUntil([&] { return row.apps().has_value(); }));
    EXPECT_EQ(row.openButton()->text(), QStringLiteral("Open in Painter"));
    EXPECT_TRUE(row.openButton()->isEnabled());
    QStringList items;
    for (QAction* action : row.menuButton()->menu()->actions())
        items.append(action->text());
    EXPECT_EQ(items, QStringList({ "Painter (default)", "Viewer" }));

    // A cached list shows at once; files no application takes disable both.
    OpenInRow cached(nullptr, mine);
    // Another file of the same type in a new row: the title is checked without waiting, which only
    // the cached list makes possible.
    cached.setPaths({ QStringLiteral("/p/b.jpg") });
    EXPECT_EQ(cached.openButton()->text(), QStringLiteral("Open in Painter"));
    cached.setPaths({ QStringLiteral("/p/c.xyz-unknown") });
    // apps() gets a value even when nothing matches, which tells a finished search from one still
    // running.
    EXPECT_TRUE(test::waitUntil([&] { return cached.apps().has_value(); }));
    EXPECT_EQ(cached.openButton()->text(), QStringLiteral("Open in\u2026"));
    EXPECT_FALSE(cached.openButton()->isEnabled());
    EXPECT_FALSE(cached.menuButton()->isEnabled());

    OpenIn::forgetCache();
}

// Applications in a folder of their own, one per name, the first the default for JPEGs.
struct DesktopApps {
    // Writes app0.desktop, app1.desktop and so on; the given names appear only in the Name lines,
    // so they may hold spaces and brackets. The checks are EXPECT because gtest's ASSERT cannot be
    // used in a constructor.
    explicit DesktopApps(const QStringList& names)
    {
        const QString apps = dir.filePath(QStringLiteral("applications"));
        QDir().mkpath(apps);
        QByteArray defaults = "[Default Applications]\nimage/jpeg=";
        for (int i = 0; i < names.size(); ++i) {
            QFile file(apps + QStringLiteral("/app%1.desktop").arg(i));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=" + names[i].toUtf8()
                + "\nExec=app %F\nMimeType=image/jpeg;\n");
            if (i == 0)
                defaults += "app0.desktop;\n";
        }
        QFile list(dir.filePath(QStringLiteral("mimeapps.list")));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(defaults);
        places.applicationDirs = { apps };
        places.configDirs = { dir.path() };
        OpenIn::forgetCache();
    }
    // Runs before the members are destroyed, so the cache is emptied before the temporary folder
    // and the applications listed from it disappear.
    ~DesktopApps() { OpenIn::forgetCache(); }
    QTemporaryDir dir;
    // The places the rows are handed.
    OpenIn::Places places;
};

TEST(OpenInRowTest, ALongApplicationNameShortensTheButtonAndLeavesTheMenuWhole)
{
    const QString name = QStringLiteral("ImageMagick (color depth=q16) with a longer name");
    DesktopApps apps({ name, QStringLiteral("Viewer") });
    // The row as the info pane holds it, in a pane narrower than the button's whole title.
    QWidget line;
    auto* layout = new QHBoxLayout(&line);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* row = new OpenInRow(&line, apps.places);
    layout->addWidget(row);
    row->setPaths({ QStringLiteral("/p/a.jpg") });
    ASSERT_TRUE(test::waitUntil([&] { return row->apps().has_value(); }));
    const QString title = QStringLiteral("Open in ") + name;
    ASSERT_EQ(row->openButton()->text(), title);

    struct Case {
        int width;
        bool shortened;
    };
    for (const Case& c : { Case { 260, true }, Case { 200, true }, Case { 1000, false } }) {
        SCOPED_TRACE(c.width);
        line.resize(c.width, 40);
        line.show();
        // Applies the new width to the row at once; the events processed next let the widgets
        // settle before they are measured.
        layout->activate();
        QApplication::processEvents();
        QAbstractButton* menu = row->menuButton();
        // The menu at its own size, wholly inside the row, its title clear of its arrow.
        EXPECT_EQ(menu->width(), menu->sizeHint().width());
        EXPECT_LE(row->mapTo(&line, menu->geometry().bottomRight()).x(), c.width - 8);
        EXPECT_TRUE(test::arrowStandsClear(menu));
        // The button keeps its whole title as its text and draws what fits.
        EXPECT_EQ(row->openButton()->text(), title);
        const QString shown = row->openButton()->shownText();
        // U+2026 is the single ellipsis character, not three dots. It must end the drawn text at
        // 260 and 200, and at 1000 the whole title is drawn.
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.shortened) << shown.toStdString();
        EXPECT_EQ(shown == title, !c.shortened);
        EXPECT_LT(row->openButton()->fontMetrics().horizontalAdvance(shown), row->openButton()->width());
    }
}

TEST(DateBlockViewTest, PlaceholderAndCautionPlaces)
{
    // Mixed content has no single moment to show, so each label is followed by "-" and there is no
    // caution button.
    DateBlockView mixed(QStringLiteral("Capture Date"), DateBlockContent::mixed(true));
    const QStringList shown = texts(&mixed);
    EXPECT_EQ(shown,
        QStringList({ "Capture Date", "-", "Location Offset:", "-", "This Computer Offset:", "-",
            "Time Source:", "-", "Offset Source:", "-" }));
    EXPECT_EQ(mixed.cautionButton(), nullptr);

    CaptureMoment moment;
    moment.utc = 1714550400;
    // Equal to the UTC value because the offset is 0.
    moment.local = moment.utc;
    moment.offset = 0;
    moment.offsetSource = CaptureMoment::OffsetSource::gps;
    DateBlockView file(
        QStringLiteral("File Created"), DateBlockContent(moment, nullptr, false, false, QTimeZone::utc()));
    ASSERT_NE(file.cautionButton(), nullptr);
    // On the "Location Offset" row for a file date.
    EXPECT_TRUE(texts(file.cautionButton()->parentWidget()).contains(QStringLiteral("Location Offset:")));
    file.toggleCaution();
    EXPECT_TRUE(file.cautionShown());
    file.toggleCaution();
    // Opening is checked at once, but closing may take some turns of the event loop.
    EXPECT_TRUE(test::waitUntil([&] { return !file.cautionShown(); }));

    // The same moment as a capture date: the third argument is now true, and the caution moves
    // from the offset row to the row with the block's title.
    DateBlockView capture(
        QStringLiteral("Capture Date"), DateBlockContent(moment, nullptr, true, false, QTimeZone::utc()));
    ASSERT_NE(capture.cautionButton(), nullptr);
    EXPECT_TRUE(texts(capture.cautionButton()->parentWidget()).contains(QStringLiteral("Capture Date")));
}

TEST(DateBlockViewTest, TimeLinesAndRowsShareOneValueColumn)
{
    CaptureMoment moment;
    moment.utc = 1714550400;
    moment.local = moment.utc;
    moment.offset = 0;
    moment.offsetSource = CaptureMoment::OffsetSource::gps;
    const DateBlockContent content(moment, nullptr, false, false, QTimeZone::utc());
    ASSERT_EQ(content.lines.size(), 3);
    DateBlockView block(QStringLiteral("File Created"), content);
    block.resize(320, block.sizeHint().height());
    block.show();
    QCoreApplication::processEvents();
    // Where each value's text starts, for the lines' and the rows' values.
    QMap<QString, int> starts;
    // Finds the label "name:" first, then the value beside it in the same parent. Searching direct
    // children only keeps an equal text elsewhere in the block from being measured. Positions are
    // mapped to the block, as each row has coordinates of its own.
    for (const DateBlockContent::Line& line : content.lines + content.offsetRows)
        for (QLabel* name : block.findChildren<QLabel*>())
            if (name->text() == line.label + QLatin1Char(':'))
                for (QLabel* value : name->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                    if (value != name && value->text() == line.text)
                        starts.insert(line.label, value->mapTo(&block, QPoint(0, 0)).x());
    // A value not found, or two rows sharing a label, would make the map smaller. Without this
    // check the comparison below could pass with rows left out.
    ASSERT_EQ(starts.size(), content.lines.size() + content.offsetRows.size());
    const int column = starts.value(QStringLiteral("Location Offset"));
    for (auto it = starts.cbegin(); it != starts.cend(); ++it)
        EXPECT_EQ(it.value(), column) << it.key().toStdString();
}

TEST(CollapsedStripTest, ClicksShowThePaneAndDragsMoveTheTab)
{
    ImageLibrary library;
    library.infoPaneCollapsed.set(true);
    // Out of range below: drawn at 0. With a strip 200 high and a tab of 26, the largest drawn
    // offset is 174, which is where 500 ends up.
    library.infoPaneTabOffset.set(-5);
    InfoPaneCollapsedStrip strip(library);
    strip.resize(10, 200);
    EXPECT_EQ(strip.drawnOffset(), 0);
    library.infoPaneTabOffset.set(500);
    EXPECT_EQ(strip.drawnOffset(), 200 - 26);
    // Not written back until dragged.
    EXPECT_EQ(library.infoPaneTabOffset.get(), 500);

    library.infoPaneTabOffset.set(50);
    // With the offset at 50 the tab covers 50 to 76, so y = 60 hits it. Dragging down by 40 gives
    // 50 + 40 = 90, and a drag must not show the pane.
    const QPoint onTab(5, 60);
    QTest::mousePress(&strip, Qt::LeftButton, {}, onTab);
    QTest::mouseMove(&strip, onTab + QPoint(0, 40));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, onTab + QPoint(0, 40));
    EXPECT_EQ(library.infoPaneTabOffset.get(), 90);
    EXPECT_TRUE(library.infoPaneCollapsed.get());

    // Dragging past the end stops the tab there.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(5, 100));
    QTest::mouseMove(&strip, QPoint(5, 400));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(5, 400));
    EXPECT_EQ(library.infoPaneTabOffset.get(), 200 - 26);

    // A press that hardly moves counts as a click.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(5, 180));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(5, 181));
    EXPECT_FALSE(library.infoPaneCollapsed.get());

    library.infoPaneCollapsed.set(true);
    // The tab is at the lower end, so this click lands on the bare strip above it and still shows
    // the pane.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(5, 20));
    EXPECT_FALSE(library.infoPaneCollapsed.get());
}

// A JPEG with full metadata made by exiftool, read as the catalog reads it,
// shown in the pane in a plain window.
TEST(InfoPaneScreenshotTest, FullMetadataAndMissingFile)
{
    const QString exiftool = test::findTool(QStringLiteral("exiftool"));
    const QString convert = test::findTool(QStringLiteral("convert"));
    if (exiftool.isEmpty() || convert.isEmpty())
        GTEST_SKIP() << "needs exiftool and imagemagick";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_0001.jpg"));
    // execute() returns the tool's exit code, or a negative number when it cannot start or
    // crashes, so comparing with 0 covers these failures as well.
    ASSERT_EQ(QProcess::execute(convert,
                  { QStringLiteral("-size"), QStringLiteral("640x480"), QStringLiteral("gradient:#468:#fc8"),
                      path }),
        0);
    // A "#" after a tag name makes exiftool take the raw number instead of the readable text:
    // ExposureProgram 3 must come out as "Aperture priority" and Flash 25 as "Fired (auto)".
    // Subject is given twice to store two keywords. The GPS time 08:15:30 is the capture time
    // 10:15:30 less its offset of two hours.
    const QStringList tags {
        "-overwrite_original",
        "-Make=Northwind",
        "-Model=NW-7",
        "-LensModel=NW 24-70mm F2.8",
        "-LensSerialNumber=L1234",
        "-SerialNumber=B5678",
        "-ISO=200",
        "-FNumber=2.8",
        "-ExposureTime=1/250",
        "-FocalLength=35",
        "-FocalLengthIn35mmFormat=52",
        "-ExposureCompensation=-0.7",
        "-ExposureProgram#=3",
        "-MeteringMode#=5",
        "-ExifIFD:Flash#=25",
        "-WhiteBalance#=0",
        "-SensingMethod#=2",
        "-Software=Northwind Firmware 1.2",
        "-DateTimeOriginal=2024:05:01 10:15:30",
        "-OffsetTimeOriginal=+02:00",
        "-GPSLatitude=52.5163",
        "-GPSLatitudeRef=N",
        "-GPSLongitude=13.3777",
        "-GPSLongitudeRef=E",
        "-GPSAltitude=34",
        "-GPSAltitudeRef#=0",
        "-GPSDateStamp=2024:05:01",
        "-GPSTimeStamp=08:15:30",
        "-XResolution=300",
        "-YResolution=300",
        "-XMP-dc:Title=Gate at dawn",
        "-XMP-photoshop:Headline=Morning walk",
        "-XMP-dc:Description=The gate in the first light.",
        "-XMP-dc:Subject=gate",
        "-XMP-dc:Subject=dawn",
        "-XMP-dc:Creator=A. Walker",
        "-XMP-photoshop:City=Berlin",
        "-XMP-photoshop:Country=Germany",
        "-XMP-iptcCore:CountryCode=DEU",
        "-XMP-iptcExt:PersonInImage=Sam",
        "-XMP-dc:Rights=(c) A. Walker",
        "-XMP-xmp:Rating=4",
        "-XMP-xmp:Label=Green",
    };
    ASSERT_EQ(QProcess::execute(exiftool, QStringList(tags) << path), 0);
    // Reads the file with the application's own reader, so the rows below test what was parsed and
    // not values set by hand. The label comes back apart from the metadata and is set on its own.
    const DetailsRead read = DetailsPass::readOne(path, {});
    ASSERT_TRUE(read.metadata);
    ImageAsset photo(QUuid::createUuid(), path, QStringLiteral("jpg"));
    photo.setMetadata(read.metadata);
    photo.setLabel(read.label);

    // As the application draws.
    Appearance::applyDark(*qApp);
    ImageLibrary library;
    library.assets.set({ photo });
    library.selectedIDs.set({ photo.id() });
    QWidget window;
    window.resize(340, 900);
    // Owned by the window, which is declared after the library, so the pane is gone before the
    // library is.
    auto* pane = new InfoPane(library, &window);
    pane->resize(340, 900);
    window.show();
    pane->refreshNow();
    EXPECT_EQ(texts(pane->rowFor(QStringLiteral("Make"))), QStringList({ "Make", "Northwind" }));
    EXPECT_EQ(texts(pane->rowFor(QStringLiteral("Exposure Program"))),
        QStringList({ "Exposure Program", "Aperture priority" }));
    EXPECT_EQ(texts(pane->rowFor(QStringLiteral("Flash"))), QStringList({ "Flash", "Fired (auto)" }));
    // The pane's own editors are in use here, so the title sits in a line edit, where texts()
    // would not find it.
    ASSERT_NE(pane->rowFor(QStringLiteral("Title"))->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(pane->rowFor(QStringLiteral("Title"))->findChild<QLineEdit*>()->text(),
        QStringLiteral("Gate at dawn"));
    EXPECT_TRUE(
        texts(pane->rowFor(QStringLiteral("Capture Date"))).contains(QStringLiteral("2024-05-01 10:15:30")));
    QWidget* content = pane->scrollArea()->widget();
    // Gives the content its full height, beyond the 900 pixels of the window, so the picture holds
    // the rows that would need scrolling.
    content->resize(340, content->sizeHint().height());
    shoot(content, QStringLiteral("infopane-full.png"));

    // The same file gone: its banner above the sections.
    library.missingIDs.set({ photo.id() });
    pane->refreshNow();
    ASSERT_NE(pane->banner(), nullptr);
    shoot(pane, QStringLiteral("infopane-missing.png"));
}

} // namespace
} // namespace vt
