/*
 * Covers tiles dragged from one catalog window to another, from the payload to the undo. The
 * payload tests write and read the token, a source document id with a list of item ids and paths.
 * The two-window tests pass such a token to performDrop(), which finds the source through a lookup
 * of open catalogs, adds its files to the target and afterwards records one undo in both. Since
 * the add runs on after performDrop() returns, those tests wait for the undo or for the scan to
 * settle before they look at the result.
 */
#include "content/CrossWindowTiles.h"
#include "catalog/CatalogWork.h"
#include "edits/UndoRunner.h"
#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <gtest/gtest.h>

namespace vt {
namespace {

using Token = CrossWindowTiles::Token;

// Ids are written in upper case without braces. The second path has a space and an accented
// letter, which must survive the trip through JSON. A null QMimeData reads as no token, and an
// empty item list gives no bytes at all.
TEST(CrossWindowPayloadTest, APayloadOfThisRunReadsBack)
{
    const QUuid doc = QUuid::createUuid();
    const QList<CrossWindowItem> items { { QUuid::createUuid(), "/p/a.jpg" },
        { QUuid::createUuid(), "/p/b é.jpg" } };
    const QByteArray bytes = CrossWindowTiles::tokenData(doc, items);
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.value("sourceDocID").toString(), doc.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(CrossWindowTiles::read(bytes), (Token { doc, items }));

    QMimeData mime;
    mime.setData(CrossWindowTiles::mimeType(), bytes);
    EXPECT_EQ(CrossWindowTiles::read(&mime), (Token { doc, items }));
    EXPECT_FALSE(CrossWindowTiles::read(static_cast<const QMimeData*>(nullptr)));
    EXPECT_TRUE(CrossWindowTiles::tokenData(doc, {}).isEmpty());
}

TEST(CrossWindowPayloadTest, AStoreWritesItsDragOnlyWithACatalogAndItems)
{
    DragAnchorStore store;
    EXPECT_FALSE(store.isDraggingSelf);
    EXPECT_FALSE(store.insertIndex()); // no function: the end
    // The store has items but no document id yet, so write() leaves the mime data untouched.
    // Setting the id is the one change before the next write, which succeeds.
    store.crossWindowItems = { { QUuid::createUuid(), "/p/a.jpg" } };
    QMimeData none;
    CrossWindowTiles::write(&none, store);
    EXPECT_FALSE(none.hasFormat(CrossWindowTiles::mimeType()));
    store.documentID = QUuid::createUuid();
    QMimeData some;
    CrossWindowTiles::write(&some, store);
    EXPECT_EQ(CrossWindowTiles::read(&some)->items, store.crossWindowItems);
    // A drag the grid refuses to carry out empties the items: no payload.
    store.crossWindowItems.clear();
    QMimeData refused;
    CrossWindowTiles::write(&refused, store);
    EXPECT_FALSE(refused.hasFormat(CrossWindowTiles::mimeType()));
    // The index is asked for through a function at the moment of the call, so it need not be known
    // when the drag starts.
    store.crossWindowInsertIndex = [] { return std::optional<int>(4); };
    EXPECT_EQ(store.insertIndex(), 4);
}

// Builds the JSON by hand, so that the tests can leave out or spoil fields that tokenData() would
// fill in.
QByteArray payload(const QJsonObject& root)
{
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

TEST(CrossWindowPayloadTest, OnlyThisRunsPayloadsCount)
{
    const QString doc = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QJsonArray items { QJsonObject { { "id", id }, { "path", "/etc/passwd" } } };
    // Written by another program: no secret, or a wrong one.
    EXPECT_FALSE(CrossWindowTiles::read(payload({ { "sourceDocID", doc }, { "items", items } })));
    EXPECT_FALSE(
        CrossWindowTiles::read(payload({ { "run", "00ff" }, { "sourceDocID", doc }, { "items", items } })));
    // Document and items are the same as in the two refused payloads. Only the "run" value
    // differs, so it alone decides.
    const QString secret = QString::fromLatin1(CrossWindowTiles::runSecret());
    EXPECT_TRUE(
        CrossWindowTiles::read(payload({ { "run", secret }, { "sourceDocID", doc }, { "items", items } })));
}

TEST(CrossWindowPayloadTest, BadEntriesAreSkippedAndBadPayloadsRefused)
{
    const QString secret = QString::fromLatin1(CrossWindowTiles::runSecret());
    const QString doc = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString good = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QJsonObject one { { "id", good }, { "path", "/p/a.jpg" } };
    // An entry that lacks its path, or whose id does not parse, is dropped on its own: of the
    // three entries one remains and the token still counts.
    const QJsonObject noPath { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) } };
    const QJsonObject badID { { "id", "not-a-uuid" }, { "path", "/p/b.jpg" } };
    std::optional<Token> token = CrossWindowTiles::read(payload(
        { { "run", secret }, { "sourceDocID", doc }, { "items", QJsonArray { one, noPath, badID } } }));
    ASSERT_TRUE(token);
    ASSERT_EQ(token->items.size(), 1);
    EXPECT_EQ(token->items.first().path, "/p/a.jpg");

    // A value that is not a string is treated more strictly than a missing one: the number in
    // "size" refuses the whole payload, although the entry beside it is good.
    const QJsonObject number { { "id", good }, { "path", "/p/a.jpg" }, { "size", 12 } };
    EXPECT_FALSE(CrossWindowTiles::read(
        payload({ { "run", secret }, { "sourceDocID", doc }, { "items", QJsonArray { one, number } } })));
    EXPECT_FALSE(CrossWindowTiles::read(
        payload({ { "run", secret }, { "sourceDocID", "nope" }, { "items", QJsonArray { one } } })));
    EXPECT_FALSE(
        CrossWindowTiles::read(payload({ { "run", secret }, { "sourceDocID", doc }, { "items", "x" } })));
    // With its single entry skipped nothing is left, and a token without items is refused rather
    // than returned empty.
    EXPECT_FALSE(CrossWindowTiles::read(
        payload({ { "run", secret }, { "sourceDocID", doc }, { "items", QJsonArray { noPath } } })));
    EXPECT_FALSE(CrossWindowTiles::read(QByteArray("not json")));
}

// A library with its catalog's work, which goes first when it is closed.
struct WorkedLibrary : ImageLibrary {
    // A member is destroyed before its base class, so the work ends while the library it refers to
    // still exists.
    CatalogWork work { *this };
};

// Two open catalogs with photo files on disk.
struct TwoWindowsTest : ::testing::Test {
    // Declared first and so destroyed last: the photo files stay on disk until both catalogs are
    // gone.
    test::TempFolder temp;
    std::unique_ptr<ImageLibrary> a = std::make_unique<WorkedLibrary>();
    std::unique_ptr<ImageLibrary> b = std::make_unique<WorkedLibrary>();
    // What a catalog window hands its drops and its Undo: the two catalogs
    // while they are open, a notice and the file operations' undo.
    CrossWindowTiles::LibraryLookup open = [this](const QUuid& id) -> ImageLibrary* {
        // The pointers are tested at each call because some tests close a catalog with reset().
        // From then on its id finds nothing.
        if (a && a->documentID == id)
            return a.get();
        if (b && b->documentID == id)
            return b.get();
        return nullptr;
    };
    int noticeCount = 0;
    CrossWindowTiles::Notice notice = [this](bool, bool) { ++noticeCount; };
    // Cross-window undo with no file operations behind it. One test replaces this with a version
    // that has some.
    UndoRunner::FileWork undoWork = CrossWindowTiles::undoInFront({}, open);
    // Writes a small real JPEG and returns its path. EXPECT is used because gtest's ASSERT macros
    // cannot stand in a function that returns a value.
    QString photo(const QString& name)
    {
        QImage picture(16, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(temp.file(name), "JPEG"));
        return temp.file(name);
    }
    // Asks for both signs of rest, no scan running and the flag cleared, before a test reads the
    // items.
    static bool settled(ImageLibrary& library)
    {
        return test::waitUntil([&] { return library.scanRunning() == 0 && !library.isScanning.get(); });
    }
    void addTo(ImageLibrary& library, const QStringList& files)
    {
        ImageLibrary::AddRequest request;
        request.looseFiles = files;
        library.add(request);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(settled(library));
    }
    // Lists the file names in the order of the assets, so comparing two lists checks positions as
    // well as contents.
    static QStringList names(const ImageLibrary& library)
    {
        QStringList out;
        for (const ImageAsset& item : library.assets.get())
            out << item.path().section('/', -1);
        return out;
    }
    static QUuid idOf(const ImageLibrary& library, const QString& name)
    {
        for (const ImageAsset& item : library.assets.get())
            if (item.path().endsWith("/" + name))
                return item.id();
        // A null id stands for a name the library does not hold.
        return {};
    }
    // Tokens made here carry paths that do not exist. A drop can succeed only by taking the files
    // from the source catalog, looked up by item id.
    Token tokenFor(const QStringList& namesInA)
    {
        Token token { a->documentID, {} };
        for (const QString& name : namesInA)
            token.items.append({ idOf(*a, name), QStringLiteral("/ignored/") + name });
        return token;
    }
    // Waits until the drop has recorded its undo in the target.
    static bool undoRecorded(ImageLibrary& library)
    {
        // Tells that a drop is complete, provided the slot was empty before. An undo left there
        // earlier would end the wait at once.
        return test::waitUntil([&] { return library.undoAction.get().has_value(); });
    }
};

TEST_F(TwoWindowsTest, AMoveLeavesTheSourceOnceTheTargetHoldsTheItemsAndUndoesFromEitherSide)
{
    addTo(*a, { photo("one.jpg"), photo("two.jpg"), photo("three.jpg") });
    addTo(*b, { photo("other.jpg") });
    // Empties both slots after the adds, so that undoRecorded() waits for the drop's undo. The
    // rating below is followed by the same step for the source.
    a->undoAction.set(std::nullopt);
    b->undoAction.set(std::nullopt);
    a->setRating(4, { idOf(*a, "two.jpg") });
    a->undoAction.set(std::nullopt);

    // Position 0 puts the two items before other.jpg, in the order of the token. The false asks
    // for a move rather than a copy.
    ASSERT_TRUE(
        CrossWindowTiles::performDrop(tokenFor({ "two.jpg", "three.jpg" }), *b, 0, false, open, notice));
    // Nothing leaves the source before the target has the files.
    EXPECT_EQ(a->assets->size(), 3);
    ASSERT_TRUE(undoRecorded(*b));
    EXPECT_EQ(names(*a), QStringList { "one.jpg" });
    EXPECT_EQ(names(*b), (QStringList { "two.jpg", "three.jpg", "other.jpg" }));
    // The unsaved rating travelled with the item.
    EXPECT_EQ(b->editedRatings->value(idOf(*b, "two.jpg")), 4);
    ASSERT_TRUE(a->undoAction.get());
    // Both windows hold the same action, which is why Undo in either of them can take back the
    // whole move.
    EXPECT_EQ(*a->undoAction.get(), *b->undoAction.get());
    EXPECT_TRUE(a->undoAction.get()->is<UndoableAction::CrossWindowMove>());

    UndoRunner::performUndo(*b, undoWork);
    // The items return to their old places, after one.jpg and in their old order, and neither
    // window keeps an undo that is already spent.
    EXPECT_EQ(names(*a), (QStringList { "one.jpg", "two.jpg", "three.jpg" }));
    EXPECT_EQ(names(*b), QStringList { "other.jpg" });
    EXPECT_FALSE(a->undoAction.get());
    EXPECT_FALSE(b->undoAction.get());
}

TEST_F(TwoWindowsTest, UndoInTheSourceWindowPutsAMoveBackToo)
{
    addTo(*a, { photo("one.jpg"), photo("two.jpg") });
    addTo(*b, {});
    ASSERT_TRUE(
        CrossWindowTiles::performDrop(tokenFor({ "one.jpg" }), *b, std::nullopt, false, open, notice));
    ASSERT_TRUE(undoRecorded(*b));
    // The move was recorded in both windows. Here the source undoes it, which has to empty the
    // target too.
    UndoRunner::performUndo(*a, undoWork);
    EXPECT_EQ(names(*a), (QStringList { "one.jpg", "two.jpg" }));
    EXPECT_TRUE(b->assets->isEmpty());
}

TEST_F(TwoWindowsTest, ACopyKeepsTheSourceAndUndoTakesTheCopiesOut)
{
    addTo(*a, { photo("one.jpg"), photo("two.jpg") });
    addTo(*b, { photo("other.jpg") });
    a->undoAction.set(std::nullopt);
    b->undoAction.set(std::nullopt);
    // The true asks for a copy, and no position means the end of the list.
    ASSERT_TRUE(CrossWindowTiles::performDrop(
        tokenFor({ "one.jpg", "two.jpg" }), *b, std::nullopt, true, open, notice));
    ASSERT_TRUE(undoRecorded(*b));
    EXPECT_EQ(names(*a), (QStringList { "one.jpg", "two.jpg" }));
    EXPECT_EQ(names(*b).size(), 3);
    ASSERT_TRUE(a->undoAction.get());
    EXPECT_TRUE(a->undoAction.get()->is<UndoableAction::CrossWindowCopy>());

    // Undone from the source, whose own items stay as they are; the copies leave the target, and
    // both slots are cleared.
    UndoRunner::performUndo(*a, undoWork);
    EXPECT_EQ(names(*b), QStringList { "other.jpg" });
    EXPECT_EQ(names(*a), (QStringList { "one.jpg", "two.jpg" }));
    EXPECT_FALSE(a->undoAction.get());
    EXPECT_FALSE(b->undoAction.get());
}

TEST_F(TwoWindowsTest, CopyingFilesTheTargetHoldsRecordsNothingButAMoveStillRemoves)
{
    // One path is added to both catalogs, so the target already holds the very file that is
    // dropped.
    const QString one = photo("one.jpg");
    addTo(*a, { one });
    addTo(*b, { one });
    a->undoAction.set(std::nullopt);
    b->undoAction.set(std::nullopt);
    // The drop keeps its lookup until its last work, an undo it records
    // among it, is done: the check waits until the drop let go of it.
    auto held = std::make_shared<int>();
    const std::weak_ptr<int> dropHolds = held;
    // The counter is moved into the lambda, so from here on it lives only as long as some copy of
    // this lookup does.
    CrossWindowTiles::LibraryLookup watched
        = [this, held = std::move(held)](const QUuid& id) { return open(id); };
    ASSERT_TRUE(
        CrossWindowTiles::performDrop(tokenFor({ "one.jpg" }), *b, std::nullopt, true, watched, notice));
    // Drops the test's own copy. Otherwise the weak pointer could not expire and the wait below
    // would run out.
    watched = nullptr;
    ASSERT_TRUE(settled(*b));
    // A settled scan alone would not prove that no undo follows. Once the drop has let go of its
    // lookup, an empty slot is final.
    ASSERT_TRUE(test::waitUntil([&] { return dropHolds.expired(); }));
    EXPECT_FALSE(b->undoAction.get());
    EXPECT_EQ(b->assets->size(), 1);

    // As a move the same drop does change something: the source loses its item, so there is an
    // undo to record.
    ASSERT_TRUE(
        CrossWindowTiles::performDrop(tokenFor({ "one.jpg" }), *b, std::nullopt, false, open, notice));
    ASSERT_TRUE(undoRecorded(*b));
    EXPECT_TRUE(a->assets->isEmpty());
    // Undo gives the item back to the source but leaves the target's own, which was there before
    // the drop.
    UndoRunner::performUndo(*b, undoWork);
    EXPECT_EQ(names(*a), QStringList { "one.jpg" });
    EXPECT_EQ(names(*b), QStringList { "one.jpg" });
}

TEST_F(TwoWindowsTest, PathsOfThePayloadAreNeverAddedOnlyTheSourcesItems)
{
    addTo(*a, { photo("one.jpg") });
    addTo(*b, {});
    // The file exists on disk, so the refusal below comes from the unknown id and not from a
    // missing file.
    const QString stranger = photo("stranger.jpg");
    Token token { a->documentID, { { QUuid::createUuid(), stranger } } };
    // An id the source does not hold: nothing to drop.
    EXPECT_FALSE(CrossWindowTiles::performDrop(token, *b, std::nullopt, true, open, notice));
    // A known id with a forged path adds the source's own file.
    token.items = { { idOf(*a, "one.jpg"), stranger } };
    ASSERT_TRUE(CrossWindowTiles::performDrop(token, *b, std::nullopt, true, open, notice));
    ASSERT_TRUE(undoRecorded(*b));
    EXPECT_EQ(names(*b), QStringList { "one.jpg" });
}

TEST_F(TwoWindowsTest, ADropFromAClosedOrTheSameCatalogIsNoCrossWindowDrop)
{
    addTo(*a, { photo("one.jpg") });
    // Made while the source is open, since tokenFor() reads its id and items. After the reset the
    // token is unchanged, but the lookup no longer finds its catalog.
    const Token token = tokenFor({ "one.jpg" });
    EXPECT_FALSE(CrossWindowTiles::isFromOtherCatalog(token, *a));
    EXPECT_FALSE(CrossWindowTiles::performDrop(token, *a, std::nullopt, false, open, notice));
    a.reset();
    EXPECT_FALSE(CrossWindowTiles::performDrop(token, *b, std::nullopt, false, open, notice));
    EXPECT_TRUE(b->assets->isEmpty());
}

TEST_F(TwoWindowsTest, UndoAfterTheOtherCatalogClosedOnlyClearsTheSlot)
{
    addTo(*a, { photo("one.jpg") });
    addTo(*b, {});
    ASSERT_TRUE(
        CrossWindowTiles::performDrop(tokenFor({ "one.jpg" }), *b, std::nullopt, false, open, notice));
    ASSERT_TRUE(undoRecorded(*b));
    // With the source gone there is nowhere to put the item back. Undo therefore keeps it in the
    // target instead of losing it from both, and only empties the slot.
    a.reset();
    UndoRunner::performUndo(*b, undoWork);
    EXPECT_FALSE(b->undoAction.get());
    EXPECT_EQ(names(*b), QStringList { "one.jpg" });
}

TEST_F(TwoWindowsTest, TheFileOperationsUndoStaysBehindTheCrossWindowUndo)
{
    // The file operations' undo goes behind.
    QStringList fileUndos;
    UndoRunner::FileWork fileOperations;
    // Notes each call, so the test can tell which undo actions are passed on to the file
    // operations.
    fileOperations.undo = [&](ImageLibrary&, const UndoableAction&, const std::optional<UndoableAction>&) {
        fileUndos << "file";
    };
    undoWork = CrossWindowTiles::undoInFront(fileOperations, open);
    addTo(*a, { photo("one.jpg") });
    addTo(*b, {});
    ASSERT_TRUE(CrossWindowTiles::performDrop(tokenFor({ "one.jpg" }), *b, std::nullopt, true, open, notice));
    ASSERT_TRUE(undoRecorded(*b));
    UndoRunner::performUndo(*b, undoWork);
    EXPECT_TRUE(b->assets->isEmpty());
    // This action is not a cross-window one, so it is handed on. The single entry below also shows
    // that the copy undone before it never got there.
    b->setUndo(UndoableAction { UndoableAction::DragOutMove {} });
    UndoRunner::performUndo(*b, undoWork);
    EXPECT_EQ(fileUndos, QStringList { "file" });
}

TEST_F(TwoWindowsTest, CarriedEditsTellTheNoticeWhatTravelled)
{
    QList<QPair<bool, bool>> notices;
    // The two flags tell whether edits of photos and of videos were carried along.
    notice = [&](bool photos, bool videos) { notices.append({ photos, videos }); };
    addTo(*a, { photo("one.jpg"), photo("two.jpg") });
    addTo(*b, {});
    ASSERT_TRUE(CrossWindowTiles::performDrop(tokenFor({ "one.jpg" }), *b, std::nullopt, true, open, notice));
    EXPECT_TRUE(notices.isEmpty()); // nothing unsaved
    // The rating is not saved to the file, so it has to travel with the item. Only this second
    // drop gives a notice, true for photos and false for videos, and it has come by the time
    // performDrop() returns.
    a->setRating(3, { idOf(*a, "two.jpg") });
    ASSERT_TRUE(CrossWindowTiles::performDrop(tokenFor({ "two.jpg" }), *b, std::nullopt, true, open, notice));
    EXPECT_EQ(notices, (QList<QPair<bool, bool>> { { true, false } }));
    // Waits for the adds to end before the local list that the notice writes to goes away.
    ASSERT_TRUE(settled(*b));
}

} // namespace
} // namespace vt
