#include "RunningApp.h"
#include "app/FullDiskAccessGate.h"
#include "app/OpenCatalogsList.h"
#include "app/ui/AppDelegate.h"
#include "app/ui/CatalogDocumentController.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "app/ui/ZoomKeyMainMenu.h"
#include "catalog/Catalog.h"
#include "filestate/FileStamp.h"
#include "grid/ui/CollectionGridView.h"
#include "library/AssetMetadata.h"
#include "library/GPSTrustChoice.h"
#include "library/ImageLibrary.h"
#include "library/ThumbnailStore.h"
#include "list/ui/KeyTableView.h"
#include "list/ui/ListTableModel.h"
#include "list/ui/ListView.h"
#include "platform/DocumentError.h"
#include "platform/FileIdentity.h"
#include "platform/UserDefaults.h"
#include "platform/ui/CommandWindow.h"
#include "previews/PictureEncoding.h"
#include "support/HungShare.h"
#include "support/SavedCatalog.h"
#include "support/TestSupport.h"
#include "ui/AppWiring.h"
#include "window/ui/CatalogWindow.h"
#include "window/ui/FileListWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace vt {
namespace {

QAction* itemTitled(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Opens a widget's context menu as a right-click does and hands the menu that
// shows to `use`, then closes it; false when no menu showed.
bool withContextMenu(QWidget* target, QPoint at, QPoint global, const std::function<void(QMenu&)>& use)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || seen)
            return;
        seen = true;
        poll.stop();
        use(*menu);
        menu->close();
    });
    poll.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
    QCoreApplication::sendEvent(target, &event);
    return test::waitUntil([&] { return seen; }, std::chrono::seconds(20));
}

// The catalog's modal question, answered by a button of that title once it
// shows; the question's text and buttons are kept.
struct Question {
    QString text;
    QString informative;
    QStringList buttons;
    bool asked = false;
    // The do-not-show-again choice of a refusal notice was offered.
    bool refusalChoice = false;
    QTimer poll;

    void answerWith(const QString& button)
    {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this, button] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                poll.stop();
                asked = true;
                text = box->text();
                informative = box->informativeText();
                for (QAbstractButton* b : box->buttons())
                    buttons << b->text();
                refusalChoice = box->findChild<QWidget*>(QStringLiteral("refusalChoice")) != nullptr;
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == button) {
                        b->click();
                        break;
                    }
                return;
            }
        });
        poll.start();
    }
};

// The application as it runs: the delegate through the first half of the
// launch, with the main menu on every catalog window, and a catalog of
// pictures opened in the window the application makes.
class ItemMenusTest : public test::RunningApp {
protected:
    Catalog* catalog = nullptr;
    CatalogWindow* window = nullptr;
    QList<QUuid> ids;

    void SetUp() override { launch(); }

    void TearDown() override
    {
        if (catalog)
            controller().finalClose(*catalog);
        RunningApp::TearDown();
    }

    // Opens a saved catalog of these files in its window, in front; a name
    // starting with "gone-" is an item whose file is not there, one starting
    // with "broken-" a file that is no picture. The items lie in `folder` (the
    // home by default), their pictures written under the same names into
    // `writtenInto` (the items' folder by default).
    // `beforeOpening` is given the package once it is written.
    void open(const QStringList& names, const QString& folder = {}, const QString& writtenInto = {},
        const std::function<void(const QString&)>& beforeOpening = {})
    {
        const QString package = home.file(QStringLiteral("Menus.vantorelle"));
        const QString itemFolder = folder.isEmpty() ? home.path() : folder;
        const QString pictureFolder = writtenInto.isEmpty() ? itemFolder : writtenInto;
        ImageLibrary::Items items;
        for (const QString& name : names) {
            const QString path = itemFolder + QLatin1Char('/') + name;
            if (name.startsWith(QLatin1String("broken-"))) {
                QFile broken(pictureFolder + QLatin1Char('/') + name);
                ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
                // A JPEG's first marker, then nothing a decoder can read.
                broken.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(600, 'x'));
            } else if (!name.startsWith(QLatin1String("gone-"))) {
                QImage photo(64, 48, QImage::Format_RGB32);
                photo.fill(Qt::darkCyan);
                ASSERT_TRUE(photo.save(pictureFolder + QLatin1Char('/') + name, "JPG"));
            }
            ids << QUuid::createUuid();
            // Read before: a choice needs the item's record to be kept in.
            ImageAsset item(ids.last(), path, QStringLiteral("jpg"));
            AssetMetadata record;
            record.pixelWidth = 64;
            record.pixelHeight = 48;
            record.extendedMetadata = ExtendedMetadata();
            item.setMetadata(record);
            // As an add records them: what the file checks compare with
            // (left out on a share, which the share's tests do not need).
            if (folder.isEmpty() && QFileInfo::exists(path)) {
                item.setIdentity(FileIdentity::of(path));
                item.setFileStamp(FileStamp::of(path));
            }
            items << item;
        }
        // The catalog that writes the package is gone before the application
        // opens it: while it lived, it would hold the package.
        test::savedCatalog(package, items);
        if (beforeOpening)
            beforeOpening(package);
        bool done = false;
        delegate->controller().openDocument(package, true, [&](Catalog* document, bool, std::exception_ptr) {
            catalog = document;
            done = true;
        });
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
        ASSERT_TRUE(catalog);
        window = qobject_cast<CatalogWindow*>(delegate->controller().windowOf(catalog));
        ASSERT_TRUE(window);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
    }

    ImageLibrary& library() { return catalog->library(); }

    // Ratings given to items, waiting to be written into their files.
    void rateWaiting(const QHash<QUuid, int>& given)
    {
        auto ratings = library().editedRatings.get();
        auto pending = library().pendingEmbedFields.get();
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            ratings.insert(it.key(), it.value());
            pending.insert(it.key(), { MetaField::rating });
        }
        library().editedRatings.set(ratings);
        library().pendingEmbedFields.set(pending);
    }

    // Sends Embed Annotations with these items selected; `question` answers
    // the first alert with `answer` and keeps what it asked.
    void sendEmbed(const ImageLibrary::IDSet& selected, Question& question, const QString& answer)
    {
        library().selectedIDs.set(selected);
        question.answerWith(answer);
        ASSERT_TRUE(CommandWindow::send(window, QStringLiteral("embedLabelsToFiles:")));
        ASSERT_TRUE(test::waitUntil([&] { return question.asked; }));
    }

    CollectionGridView* grid()
    {
        auto* view = window->findChild<CollectionGridView*>();
        EXPECT_TRUE(view);
        EXPECT_TRUE(test::waitUntil([&] { return view && view->shownItems().size() == ids.size(); }));
        return view;
    }

    ListView* list()
    {
        library().viewMode.set(ViewMode::list);
        auto* view = window->findChild<ListView*>();
        EXPECT_TRUE(view);
        EXPECT_TRUE(test::waitUntil([&] { return view && view->model()->rowCount() == ids.size(); }));
        return view;
    }

    bool rightClickTile(CollectionGridView* view, int index, const std::function<void(QMenu&)>& use)
    {
        const QPoint at = view->tileRect(index).center();
        return withContextMenu(view->viewport(), at, view->viewport()->mapToGlobal(at), use);
    }

    bool rightClickRow(ListView* view, int row, const std::function<void(QMenu&)>& use)
    {
        KeyTableView& table = *view->table();
        const QPoint at = table.visualRect(view->model()->index(row, 1)).center();
        return withContextMenu(table.viewport(), at, table.viewport()->mapToGlobal(at), use);
    }

    std::optional<GPSTrustChoice> trustOf(const QUuid& id) { return library().gpsTrustMenuState({ id }); }
};

const QStringList gpsChoices { QStringLiteral("Trust"), QString::fromUtf8("Don\u2019t Trust"),
    QStringLiteral("Follow Device Setting") };

// The choices with the one of `checked` marked.
QStringList checkedAt(int checked)
{
    QStringList items = gpsChoices;
    items[checked] += QStringLiteral(" *");
    return items;
}

// The submenu's items, checked where the selection's choice is; none when absent.
std::optional<QStringList> gpsDataOf(const QMenu& menu)
{
    const QAction* last = menu.actions().isEmpty() ? nullptr : menu.actions().last();
    if (!last || !last->menu() || last->text() != QLatin1String("GPS Data"))
        return std::nullopt;
    QStringList items;
    for (const QAction* action : last->menu()->actions())
        items << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString())
                + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return items;
}

void choose(QMenu& menu, const QString& choice)
{
    QAction* gps = itemTitled(menu, QStringLiteral("GPS Data"));
    ASSERT_TRUE(gps && gps->menu());
    QAction* item = itemTitled(*gps->menu(), choice);
    ASSERT_TRUE(item);
    item->trigger();
}

// A tile's menu and a list row's menu end with the window's GPS Data submenu:
// its choice is set for the selection and shows checked the next time.
TEST_F(ItemMenusTest, TheTileAndRowMenusSetGPSTrustThroughTheGPSDataSubmenu)
{
    open({ QStringLiteral("IMG_00001.JPG"), QStringLiteral("IMG_00002.JPG"),
        QStringLiteral("IMG_00003.JPG") });
    CollectionGridView* tiles = grid();
    ASSERT_TRUE(tiles);
    // Every item follows its device at first.
    ASSERT_TRUE(rightClickTile(tiles, 1, [&](QMenu& menu) {
        EXPECT_EQ(gpsDataOf(menu), checkedAt(2));
        choose(menu, gpsChoices[1]);
    }));
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { ids[1] });
    EXPECT_EQ(trustOf(ids[1]), GPSTrustChoice::dontTrust);
    EXPECT_EQ(trustOf(ids[0]), GPSTrustChoice::follow);
    ASSERT_TRUE(rightClickTile(tiles, 1, [&](QMenu& menu) { EXPECT_EQ(gpsDataOf(menu), checkedAt(1)); }));

    ListView* rows = list();
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rightClickRow(rows, 2, [&](QMenu& menu) {
        EXPECT_EQ(gpsDataOf(menu), checkedAt(2));
        choose(menu, gpsChoices[0]);
    }));
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { ids[2] });
    EXPECT_EQ(trustOf(ids[2]), GPSTrustChoice::trust);
    EXPECT_EQ(trustOf(ids[1]), GPSTrustChoice::dontTrust);
    ASSERT_TRUE(rightClickRow(rows, 2, [&](QMenu& menu) { EXPECT_EQ(gpsDataOf(menu), checkedAt(0)); }));
    // Two items of different choices: nothing is checked, every choice is offered.
    library().selectedIDs.set({ ids[1], ids[2] });
    ASSERT_TRUE(rightClickRow(rows, 2, [&](QMenu& menu) { EXPECT_EQ(gpsDataOf(menu), gpsChoices); }));
}

// Edit > Remove Selected and Backspace in the grid ask before an item leaves
// the catalog: Cancel keeps it, Remove from Catalog removes it.
TEST_F(ItemMenusTest, RemoveSelectedAndBackspaceInTheGridAskFirst)
{
    open({ QStringLiteral("IMG_00006.JPG"), QStringLiteral("IMG_00007.JPG"),
        QStringLiteral("IMG_00008.JPG") });
    CollectionGridView* tiles = grid();
    ASSERT_TRUE(tiles);
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tiles->tileRect(1).center());
    ASSERT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { ids[1] });

    QAction* remove = delegate->mainMenu()->item(QStringLiteral("removeFromGrid:"));
    ASSERT_TRUE(remove);
    {
        Question question;
        question.answerWith(QStringLiteral("Cancel"));
        remove->trigger();
        ASSERT_TRUE(test::waitUntil([&] { return question.asked; }));
        EXPECT_EQ(question.text, QString::fromUtf8("Remove \u201CIMG_00007.JPG\u201D from the catalog?"));
        EXPECT_EQ(question.informative, QStringLiteral("The file itself will not be deleted."));
        EXPECT_EQ(question.buttons, (QStringList { "Remove from Catalog", "Cancel" }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(library().assets->size(), 3);

    {
        Question question;
        question.answerWith(QStringLiteral("Cancel"));
        tiles->setFocus();
        QTest::keyClick(tiles, Qt::Key_Backspace);
        ASSERT_TRUE(test::waitUntil([&] { return question.asked; }));
        EXPECT_EQ(question.text, QString::fromUtf8("Remove \u201CIMG_00007.JPG\u201D from the catalog?"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(library().assets->size(), 3);

    // Two selected: asked with their count; the answer removes both.
    library().selectedIDs.set({ ids[0], ids[1] });
    {
        Question question;
        question.answerWith(QStringLiteral("Remove from Catalog"));
        QTest::keyClick(tiles, Qt::Key_Backspace);
        ASSERT_TRUE(test::waitUntil([&] { return question.asked; }));
        EXPECT_EQ(question.text, QStringLiteral("Remove these 2 items from the catalog?"));
    }
    ASSERT_TRUE(test::waitUntil([&] { return library().assets->size() == 1; }));
    EXPECT_EQ(library().assets->first().id(), ids[2]);
}

// An item whose file is gone keeps its picture for undo when it leaves the
// catalog: saved in between, Edit > Undo brings the item back with its
// picture, and the next save puts the picture back into the package.
TEST_F(ItemMenusTest, AnItemWhoseFileIsGoneComesBackWithItsPictureAfterASave)
{
    QString package;
    QString pictureFile;
    const QByteArray picture = [] {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        return PictureEncoding::encode(image)->data;
    }();
    open({ QStringLiteral("gone-IMG_00009.JPG"), QStringLiteral("IMG_00010.JPG") }, {}, {},
        [&](const QString& written) {
            package = written;
            pictureFile = written + QStringLiteral("/Thumbnails/")
                + ThumbnailStore::fileName(ids[0], ThumbnailStore::jpg());
            QDir().mkpath(written + QStringLiteral("/Thumbnails"));
            QFile file(pictureFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(picture);
        });
    ASSERT_TRUE(test::waitUntil([&] { return library().missingIDs->contains(ids[0]); }));
    ASSERT_EQ(library().thumbnailStore.cachedData(ids[0]), picture);

    library().selectedIDs.set({ ids[0] });
    {
        Question question;
        question.answerWith(QStringLiteral("Remove from Catalog"));
        delegate->mainMenu()->item(QStringLiteral("removeFromGrid:"))->trigger();
        ASSERT_TRUE(test::waitUntil([&] { return question.asked; }));
    }
    ASSERT_TRUE(test::waitUntil([&] { return library().assets->size() == 1; }));
    const auto save = [&] {
        delegate->mainMenu()->item(QStringLiteral("saveDocument:"))->trigger();
        return test::waitUntil([&] { return !catalog->isDocumentEdited() && !catalog->isSaving(); });
    };
    ASSERT_TRUE(save());

    ASSERT_TRUE(CommandWindow::send(window, QStringLiteral("undoLastAction:")));
    ASSERT_TRUE(test::waitUntil([&] { return library().item(ids[0]) != nullptr; }));
    EXPECT_EQ(library().thumbnailStore.cachedData(ids[0]), picture);
    ASSERT_TRUE(save());
    QFile file(pictureFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);
}

// The list row menu's Rename… is there for one item whose file is at hand;
// for a missing file it is disabled, as in the grid's tile menu.
TEST_F(ItemMenusTest, TheRowMenuRenamesOnlyAnAvailableFile)
{
    open({ QStringLiteral("IMG_00001.JPG"), QStringLiteral("gone-IMG_00002.JPG") });
    // The application's own file check finds the file gone.
    ASSERT_TRUE(test::waitUntil([&] { return library().missingIDs->contains(ids[1]); }));
    ListView* rows = list();
    ASSERT_TRUE(rows);
    const QString rename = QStringLiteral("Rename…");
    ASSERT_TRUE(rightClickRow(rows, 1, [&](QMenu& menu) {
        ASSERT_TRUE(itemTitled(menu, rename));
        EXPECT_FALSE(itemTitled(menu, rename)->isEnabled());
    }));
    EXPECT_EQ(library().selectedIDs.get(), ImageLibrary::IDSet { ids[1] });
    ASSERT_TRUE(rightClickRow(rows, 0, [&](QMenu& menu) {
        ASSERT_TRUE(itemTitled(menu, rename));
        EXPECT_TRUE(itemTitled(menu, rename)->isEnabled());
    }));
    // Two rows: no rename.
    library().selectedIDs.set({ ids[0], ids[1] });
    ASSERT_TRUE(rightClickRow(rows, 0, [&](QMenu& menu) {
        ASSERT_TRUE(itemTitled(menu, rename));
        EXPECT_FALSE(itemTitled(menu, rename)->isEnabled());
    }));
}

// The list explains a row whose file cannot be used as the grid does a tile:
// a double-click on a missing file, on a replaced one, and a drag of a missing
// file that ends nowhere each bring the alert of the application's wiring.
TEST_F(ItemMenusTest, TheListExplainsMissingAndReplacedFilesAndARefusedDrag)
{
    open({ QStringLiteral("IMG_00001.JPG"), QStringLiteral("gone-IMG_00002.JPG"),
        QStringLiteral("IMG_00003.JPG") });
    ASSERT_TRUE(test::waitUntil([&] { return library().missingIDs->contains(ids[1]); }));
    ListView* rows = list();
    ASSERT_TRUE(rows);
    KeyTableView& table = *rows->table();
    const auto doubleClick = [&](int row) {
        const QPoint at = table.visualRect(rows->model()->index(row, 1)).center();
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };

    Question missing;
    missing.answerWith(QStringLiteral("Cancel"));
    doubleClick(1);
    ASSERT_TRUE(test::waitUntil([&] { return missing.asked; }));
    EXPECT_EQ(missing.text, QStringLiteral("File not found"));
    EXPECT_TRUE(missing.informative.contains(QStringLiteral("IMG_00002.JPG")))
        << missing.informative.toStdString();
    EXPECT_TRUE(missing.buttons.contains(QStringLiteral("Locate Missing\u2026")))
        << missing.buttons.join(',').toStdString();
    EXPECT_EQ(library().viewMode.get(), ViewMode::list);

    // Another picture saved under the name, as a new file: the application's
    // own watcher and check find it replaced, and say so first.
    QImage other(80, 60, QImage::Format_RGB32);
    other.fill(Qt::red);
    ASSERT_TRUE(other.save(home.file(QStringLiteral("new.jpg")), "JPG"));
    Question outside;
    outside.answerWith(QStringLiteral("OK"));
    ASSERT_EQ(::rename(QFile::encodeName(home.file(QStringLiteral("new.jpg"))).constData(),
                  QFile::encodeName(home.file(QStringLiteral("IMG_00003.JPG"))).constData()),
        0);
    ASSERT_TRUE(test::waitUntil([&] { return library().changedIDs->contains(ids[2]); }));
    ASSERT_TRUE(test::waitUntil([&] { return outside.asked; }));
    EXPECT_TRUE(outside.text.contains(QStringLiteral("replaced"))) << outside.text.toStdString();
    Question replaced;
    replaced.answerWith(QStringLiteral("Cancel"));
    doubleClick(2);
    ASSERT_TRUE(test::waitUntil([&] { return replaced.asked; }));
    EXPECT_EQ(replaced.text, QStringLiteral("A different file is now at this location"));
    EXPECT_TRUE(replaced.buttons.contains(QStringLiteral("Update to New File")))
        << replaced.buttons.join(',').toStdString();
    EXPECT_EQ(library().viewMode.get(), ViewMode::list);

    Question refused;
    refused.answerWith(QStringLiteral("OK"));
    const std::unique_ptr<QMimeData> dragged(rows->beginRowDrag({ 1 }));
    ASSERT_TRUE(dragged);
    rows->endRowDrag(Qt::IgnoreAction);
    ASSERT_TRUE(test::waitUntil([&] { return refused.asked; }));
    EXPECT_EQ(
        refused.text, QStringLiteral("\u201Cgone-IMG_00002.JPG\u201D cannot be moved. File not found."));
}

// A rebuild of an item whose file was deleted says why, in the refusal's own
// words, and offers to stop telling it; an embed that wrote everything has
// nothing to stop telling.
TEST_F(ItemMenusTest, RebuildAndEmbedResultsSayWhyAndOfferSilenceOnlyForRefusals)
{
    open({ QStringLiteral("IMG_00001.JPG"), QStringLiteral("gone-IMG_00002.JPG") });
    ASSERT_TRUE(test::waitUntil([&] { return library().missingIDs->contains(ids[1]); }));
    library().selectedIDs.set({ ids[1] });
    Question confirm;
    confirm.answerWith(QStringLiteral("Rebuild"));
    ASSERT_TRUE(CommandWindow::send(window, QStringLiteral("rebuildItem:")));
    ASSERT_TRUE(test::waitUntil([&] { return confirm.asked; }));
    EXPECT_EQ(confirm.text, QStringLiteral("Rebuild 1 item?"));
    Question result;
    result.answerWith(QStringLiteral("OK"));
    ASSERT_TRUE(test::waitUntil([&] { return result.asked; }));
    EXPECT_EQ(result.text, QStringLiteral("Rebuild Item"));
    EXPECT_EQ(result.informative,
        QStringLiteral("Could not rebuild 1 file: the file cannot be found. Nothing was changed."));
    EXPECT_TRUE(result.refusalChoice);

    // A change waiting for the file that is there, embedded without a failure.
    rateWaiting({ { ids[0], 3 } });
    Question embed;
    sendEmbed({ ids[0] }, embed, QStringLiteral("Embed"));
    Question embedded;
    embedded.answerWith(QStringLiteral("OK"));
    ASSERT_TRUE(test::waitUntil([&] { return embedded.asked; }, std::chrono::seconds(120)));
    EXPECT_EQ(embedded.text, QStringLiteral("Embed Annotations"));
    EXPECT_EQ(embedded.informative, QStringLiteral("1 file embedded."));
    EXPECT_FALSE(embedded.refusalChoice);
}

// Changes to files on a drive that stops answering are not saved: the embed
// ends with a warning titled with what the drive kept from being saved, whose
// "Show Files" lists those files under "Changes Not Saved"; the files are
// untouched and their changes wait for the next Embed.
TEST_F(ItemMenusTest, AnEmbedOnADriveThatStopsAnsweringSaysWhichChangesWereNotSaved)
{
    test::HungShare share;
    if (!share.skipReason().isEmpty())
        GTEST_SKIP() << share.skipReason().toStdString();
    const QStringList names { QStringLiteral("IMG_00001.JPG"), QStringLiteral("IMG_00002.JPG") };
    open(names, share.mountPoint(), share.backing());
    ASSERT_TRUE(grid());
    const auto bytesOf = [&](const QString& name) {
        QFile file(share.backing() + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QList<QByteArray> before;
    for (const QString& name : names)
        before << bytesOf(name);

    rateWaiting({ { ids[0], 4 }, { ids[1], 2 } });
    share.hang();
    Question embed;
    sendEmbed({ ids[0], ids[1] }, embed, QStringLiteral("Embed"));

    // The drive is given up on after a minute without an answer.
    Question warning;
    warning.answerWith(QStringLiteral("Show Files"));
    ASSERT_TRUE(test::waitUntil([&] { return warning.asked; }, std::chrono::seconds(240)));
    const QString summary
        = QString::fromUtf8("Could not save the changes to 2 files: the drive \u201Cshare\u201D "
                            "has stopped responding. The files were not changed.");
    EXPECT_EQ(warning.text, summary);
    EXPECT_EQ(warning.buttons, (QStringList { QStringLiteral("OK"), QStringLiteral("Show Files") }));
    EXPECT_TRUE(warning.informative.isEmpty()) << warning.informative.toStdString();
    ASSERT_TRUE(test::waitUntil([] { return !FileListWindow::open().isEmpty(); }));
    FileListWindow* listed = FileListWindow::open().last();
    EXPECT_EQ(listed->windowTitle(), QStringLiteral("Changes Not Saved"));
    ASSERT_EQ(listed->tables().size(), 1);
    QStringList rows;
    for (int i = 0; i < listed->tables().first()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = listed->tables().first()->topLevelItem(i);
        rows << row->text(0);
        EXPECT_EQ(row->text(2), share.mountPoint());
    }
    EXPECT_EQ(rows, names);
    listed->close();
    delete listed;

    share.answer();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(bytesOf(names[i]), before[i]) << names[i].toStdString();
    EXPECT_TRUE(library().pendingEmbedFields->contains(ids[0]));
    EXPECT_TRUE(library().pendingEmbedFields->contains(ids[1]));
    EXPECT_TRUE(library().writingIDs.isEmpty());
}

// An item whose picture cannot be made loses the changes waiting to be
// written into its file: a later Embed says they stay in the catalog and
// leaves the file as it is.
TEST_F(ItemMenusTest, AFileWhosePictureCannotBeMadeIsNotWrittenByALaterEmbed)
{
    const QString name = QStringLiteral("broken-IMG_00001.JPG");
    open({ name });
    // A rating given before the picture has failed for good: its tries are
    // seconds apart.
    rateWaiting({ { ids[0], 4 } });
    ASSERT_FALSE(library().cantShowIDs->contains(ids[0]));
    const QByteArray before = home.read(name);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(grid());

    // The grid's tile gives up on the picture after its tries.
    ASSERT_TRUE(test::waitUntil([&] { return library().cantShowIDs->contains(ids[0]); }));
    EXPECT_FALSE(library().pendingEmbedFields->contains(ids[0]));
    EXPECT_EQ(library().editedRatings->value(ids[0]), 4);

    Question embed;
    sendEmbed({ ids[0] }, embed, QStringLiteral("OK"));
    // The rating stays in the catalog only.
    EXPECT_EQ(embed.text, QStringLiteral("These changes cannot be embedded."));
    EXPECT_TRUE(library().embedRuns.isEmpty());
    EXPECT_EQ(home.read(name), before);
}

} // namespace
} // namespace vt
