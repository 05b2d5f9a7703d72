/*
 * Carries tiles dragged from one catalog window to another. The source writes its document id and
 * items into the drag data; the target reads them back, and the drop starts an add in the target
 * that may run on after the call returns. A shared record waits for the add to end, then compares
 * the target's paths before and after, removes moved items from the source and gives both windows
 * the same undo action. Documents are looked up by id at each stage, since either may have closed
 * meanwhile.
 */
#include "content/CrossWindowTiles.h"

#include "edits/UndoRunner.h"
#include "library/ImageLibrary.h"
#include "library/LibraryCarriedEdits.h"
#include "library/LibraryRemoval.h"
#include "library/LibraryRestore.h"
#include "library/LibraryRoots.h"
#include "metadata/MediaFormats.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>

#include <memory>

namespace vt::CrossWindowTiles {

namespace {

using IDSet = ImageLibrary::IDSet;

QString runKey()
{
    return QStringLiteral("run");
}

std::optional<QUuid> uuidOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QUuid id = QUuid::fromString(text);
    // The length admits just the bare hyphenated form; the form with braces has 38 characters.
    if (id.isNull() || text.size() != 36)
        return std::nullopt;
    return id;
}

const ImageAsset* itemOf(const ImageLibrary& library, const QUuid& id)
{
    // The result points into the library's list, so use it before that list changes.
    for (const ImageAsset& item : library.assets.get())
        if (item.id() == id)
            return &item;
    return nullptr;
}

QSet<QString> canonicalPaths(const ImageLibrary& library)
{
    // The before and after sets and the dragged items all use this form, so they can be compared
    // directly.
    QSet<QString> paths;
    for (const ImageAsset& item : library.assets.get())
        paths.insert(PathText::canonical(item.path()));
    return paths;
}

QList<QUuid> shownIDs(const ImageLibrary& library)
{
    QList<QUuid> ids;
    for (const ImageAsset& item : library.cachedDisplayedAssets())
        ids.append(item.id());
    return ids;
}

ImageLibrary* find(const LibraryLookup& open, const QUuid& documentID)
{
    return open ? open(documentID) : nullptr;
}

void clearSlots(ImageLibrary& library)
{
    library.undoAction.set(std::nullopt);
    library.redoAction.set(std::nullopt);
    library.redoInverseAction.reset();
}

// Takes the added items out of the target and forgets their edits.
void removeAdded(ImageLibrary& target, const QSet<QString>& addedPaths)
{
    // Looked up by path, because the undo action records the added items by path and not by the
    // target's ids.
    const IDSet ids = LibraryRemoval::idsOfPaths(target, QStringList(addedPaths.cbegin(), addedPaths.cend()));
    if (ids.isEmpty())
        return;
    LibraryRemoval::removeReturningRestorable(target, ids);
    LibraryRemoval::purgeEditState(target, ids);
}

// A drop waiting for the target's add to end.
struct PendingDrop {
    // Becomes null if the target is destroyed during the wait; the source is held by id alone and
    // looked up at the end.
    QPointer<ImageLibrary> target;
    QUuid sourceDocID;
    QUuid targetDocID;
    LibraryLookup open;
    bool isCopy = false;
    // The source's items and their canonical paths, in drag order.
    QList<QPair<QUuid, QString>> items;
    // What the target held before the add; items already there must not be removed by an undo.
    QSet<QString> before;
    Subscription watch;
    bool finished = false;
};

void finish(const std::shared_ptr<PendingDrop>& drop)
{
    if (drop->finished || !drop->target)
        return;
    ImageLibrary& target = *drop->target;
    // Another scan may have begun since this call was queued. The drop stays unfinished and its
    // watch stays active for the next end.
    if (target.isScanning.get())
        return;
    // Set before any change to the libraries, so a second queued call returns at the top.
    drop->finished = true;
    drop->watch.cancel();
    const QSet<QString> now = canonicalPaths(target);
    QSet<QString> added;
    // If A and B are dragged and the target already had B, just A counts as added. A move still
    // takes both out of the source, and its undo removes only A from the target.
    for (const auto& [id, path] : drop->items)
        if (now.contains(path) && !drop->before.contains(path))
            added.insert(path);
    ImageLibrary* source = find(drop->open, drop->sourceDocID);
    if (drop->isCopy) {
        if (added.isEmpty())
            return;
        const UndoableAction action { UndoableAction::CrossWindowCopy {
            drop->sourceDocID, drop->targetDocID, added } };
        // Both windows get the action, so the copy can be undone from either; a source closed
        // meanwhile is skipped.
        if (source)
            source->setUndo(action);
        target.setUndo(action);
        return;
    }
    // With the source gone, a move has nothing to remove and registers no undo; the added items
    // stay in the target.
    if (!source)
        return;
    // Only the items whose files the target now holds leave the source.
    IDSet leaving;
    for (const auto& [id, path] : drop->items)
        if (now.contains(path))
            leaving.insert(id);
    // Must be read before the removal, while the leaving items still have their places in the
    // shown order.
    const QList<QUuid> shownBefore = shownIDs(*source);
    const double started = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const QList<RestorableAsset> removed = LibraryRemoval::removeReturningRestorable(*source, leaving);
    if (removed.isEmpty())
        return;
    // Collected from the records that came back, not from the ids asked for, so selection and undo
    // follow what was really removed.
    IDSet removedIDs;
    for (const RestorableAsset& record : removed)
        removedIDs.insert(record.asset.id());
    LibraryRemoval::selectAfterRemoving(
        *source, removedIDs, shownBefore, started, QStringLiteral("crossWindowMove"));
    const UndoableAction action { UndoableAction::CrossWindowMove {
        removed, drop->sourceDocID, drop->targetDocID, added } };
    source->setUndo(action);
    target.setUndo(action);
}

} // namespace

QString mimeType()
{
    return QStringLiteral("com.vantorelle.tiles");
}

const QByteArray& runSecret()
{
    // Filled once, on first use, and constant until the process ends: 32 random bytes, drawn as
    // eight 32-bit values, become 64 hex characters that fit unchanged into a JSON string.
    static const QByteArray secret = [] {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        return bytes.toHex();
    }();
    return secret;
}

QByteArray tokenData(const QUuid& sourceDocID, const QList<CrossWindowItem>& items)
{
    // Empty data means there is nothing to carry; the writer then leaves the format off the drag
    // altogether.
    if (items.isEmpty() || sourceDocID.isNull())
        return {};
    QJsonArray list;
    for (const CrossWindowItem& item : items)
        list.append(QJsonObject { { QStringLiteral("id"), item.id.toString(QUuid::WithoutBraces).toUpper() },
            { QStringLiteral("path"), item.path } });
    const QJsonObject root { { runKey(), QString::fromLatin1(runSecret()) },
        { QStringLiteral("sourceDocID"), sourceDocID.toString(QUuid::WithoutBraces).toUpper() },
        { QStringLiteral("items"), list } };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void write(QMimeData* data, const DragAnchorStore& store)
{
    if (!data || !store.documentID)
        return;
    const QByteArray bytes = tokenData(*store.documentID, store.crossWindowItems);
    if (!bytes.isEmpty())
        data->setData(mimeType(), bytes);
}

std::optional<Token> read(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    // Only a payload written by this run of the application counts.
    const QJsonValue run = root.value(runKey());
    // Checked before the ids and items are looked at; a drag from another running instance fails
    // here, as its key differs.
    if (!run.isString() || run.toString().toLatin1() != runSecret())
        return std::nullopt;
    const std::optional<QUuid> source = uuidOf(root.value(QStringLiteral("sourceDocID")));
    if (!source)
        return std::nullopt;
    const QJsonValue itemsValue = root.value(QStringLiteral("items"));
    if (!itemsValue.isArray())
        return std::nullopt;
    const QJsonArray items = itemsValue.toArray();
    // The first pass judges the shape: one element that is not an object, or one value that is not
    // a string, rejects the whole payload.
    for (const QJsonValue& element : items) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            if (!it.value().isString())
                return std::nullopt;
    }
    Token token { *source, {} };
    for (const QJsonValue& element : items) {
        const QJsonObject object = element.toObject();
        const std::optional<QUuid> id = uuidOf(object.value(QStringLiteral("id")));
        // The second pass is milder: an element with a malformed id or no path is skipped and the
        // others still count. If none is left, there is no token.
        if (!id || !object.contains(QStringLiteral("path")))
            continue;
        token.items.append({ *id, object.value(QStringLiteral("path")).toString() });
    }
    if (token.items.isEmpty())
        return std::nullopt;
    return token;
}

std::optional<Token> read(const QMimeData* data)
{
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    return read(data->data(mimeType()));
}

bool isFromOtherCatalog(const Token& token, const ImageLibrary& target)
{
    return token.sourceDocID != target.documentID;
}

bool performDrop(const Token& token, ImageLibrary& target, std::optional<int> at, bool isCopy,
    const LibraryLookup& open, const Notice& notice)
{
    // The source must still be open and differ from the target. True from this function means the
    // add was requested, not that the items have arrived.
    ImageLibrary* source = find(open, token.sourceDocID);
    if (!source || source == &target)
        return false;
    auto drop = std::make_shared<PendingDrop>();
    drop->target = &target;
    drop->sourceDocID = source->documentID;
    drop->targetDocID = target.documentID;
    drop->open = open;
    drop->isCopy = isCopy;

    // The items are the source's own: ids from the payload, everything else
    // from the source catalog.
    QHash<QString, CarriedEdits> carried;
    int videos = 0;
    QStringList files;
    IDSet seen;
    for (const CrossWindowItem& wanted : token.items) {
        const ImageAsset* item = itemOf(*source, wanted.id);
        // Ids the source no longer has are passed over, and a repeated id is taken once.
        if (!item || seen.contains(item->id()))
            continue;
        seen.insert(item->id());
        const QString path = item->path();
        files.append(path);
        drop->items.append({ item->id(), PathText::canonical(path) });
        if (std::optional<CarriedEdits> edits = LibraryCarriedEdits::of(*source, item->id())) {
            carried.insert(path, *edits);
            if (!MediaFormats::embeddableExtensions().contains(MediaFormats::ext(path)))
                ++videos;
        }
    }
    if (files.isEmpty())
        return false;
    // Staged before the add is requested, under the same path strings that the request lists.
    if (!carried.isEmpty())
        LibraryCarriedEdits::stage(target, carried);
    // Has to precede the add, or the new items would seem to have been there all along.
    drop->before = canonicalPaths(target);
    for (const QString& path : files)
        LibraryRoots::adoptAuthorizedRoot(target, path, *source);

    ImageLibrary::AddRequest request;
    request.looseFiles = files;
    if (at)
        request.at = *at;
    request.selectWhenDone = false;
    // The drop registers its own undo when the add ends, covering both windows; one from the add
    // as well would cover the target alone.
    request.registersUndo = false;
    target.add(request);

    if (!carried.isEmpty() && notice)
        notice(videos<carried.size(), videos> 0);

    // The record owns the watch, whose callback owns the holder, which owns the record. This loop
    // is what keeps it alive, so it must be broken by emptying the holder once the drop is
    // finished or the target is gone.
    std::weak_ptr<PendingDrop> weak = drop;
    // Keeps the drop alive until its add ends.
    auto keep = std::make_shared<std::shared_ptr<PendingDrop>>(drop);
    drop->watch = target.isScanning.subscribe(
        [weak, keep](const bool& scanning) {
            if (scanning)
                return;
            std::shared_ptr<PendingDrop> live = weak.lock();
            if (!live)
                return;
            // The value is stored after this call: look on the next turn.
            MainDelivery::post([live, keep] {
                finish(live);
                if (live->finished || !live->target)
                    keep->reset();
            });
        },
        Published<bool>::Start::skipCurrentValue);
    // If no scan is running by now, its end may not be reported any more, so the check is queued
    // directly. Should the watch queue one too, the finished flag makes the later one do nothing.
    if (!target.isScanning.get())
        MainDelivery::post([drop, keep] {
            finish(drop);
            if (drop->finished)
                keep->reset();
        });
    return true;
}

void undoCopy(
    const UndoableAction::CrossWindowCopy& action, ImageLibrary& invoking, const LibraryLookup& open)
{
    ImageLibrary* target = find(open, action.targetDocID);
    // Without the target there is nothing to take back; the window that asked just loses its undo
    // and redo.
    if (!target) {
        clearSlots(invoking);
        return;
    }
    removeAdded(*target, action.addedTargetPaths);
    // The source is optional here: a copy changed nothing in it, so just its slots need clearing.
    if (ImageLibrary* source = find(open, action.sourceDocID))
        clearSlots(*source);
    clearSlots(*target);
}

void undoMove(
    const UndoableAction::CrossWindowMove& action, ImageLibrary& invoking, const LibraryLookup& open)
{
    ImageLibrary* source = find(open, action.sourceDocID);
    ImageLibrary* target = find(open, action.targetDocID);
    // Unlike a copy, a move needs both catalogs open; otherwise neither is changed, which avoids
    // half an undo.
    if (!source || !target) {
        clearSlots(invoking);
        return;
    }
    // The items return to the source before they leave the target. Clearing the slots comes last
    // and leaves no redo in either window.
    LibraryRestore::restore(*source, action.moved, {}, std::nullopt);
    removeAdded(*target, action.addedTargetPaths);
    clearSlots(*source);
    clearSlots(*target);
}

namespace {

// The undo of the two actions in front of the file operations' undo.
struct UndoInFront {
    std::function<void(ImageLibrary&, const UndoableAction&, const std::optional<UndoableAction>&)> previous;
    LibraryLookup open;
    void operator()(ImageLibrary& library, const UndoableAction& action,
        const std::optional<UndoableAction>& inverse) const
    {
        // The two cross-window actions are handled here and ignore the inverse; other actions go
        // to the earlier handler, or beep if there is none.
        if (const auto* move = action.as<UndoableAction::CrossWindowMove>())
            return undoMove(*move, library, open);
        if (const auto* copy = action.as<UndoableAction::CrossWindowCopy>())
            return undoCopy(*copy, library, open);
        if (previous)
            previous(library, action, inverse);
        else
            library.beep();
    }
};

} // namespace

UndoRunner::FileWork undoInFront(UndoRunner::FileWork behind, LibraryLookup open)
{
    // The old undo handler moves inside the new one, and the rest of the file work is passed on
    // unchanged.
    behind.undo = UndoInFront { std::move(behind.undo), std::move(open) };
    return behind;
}

} // namespace vt::CrossWindowTiles
