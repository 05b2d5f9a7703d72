#include "catalog/Catalog.h"

#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"

namespace vt {

void Catalog::wireDirtyTracking()
{
    ImageLibrary& lib = *m_library;
    constexpr auto skip = Published<int>::Start::skipCurrentValue;
    auto content = [this](const auto&) { noteContentChange(); };
    auto quiet = [this](const auto&) {
        if (m_isReadyForEdits)
            m_quietDirty = true;
    };
    auto watch = [&](auto& value, const auto& reaction) {
        using Value = std::decay_t<decltype(value.get())>;
        m_cancellables.push_back(value.subscribe(std::function<void(const Value&)>(reaction),
            static_cast<typename Published<Value>::Start>(skip)));
    };

    // What the user changes: each may be a real change.
    watch(lib.assets, content);
    watch(lib.pendingEmbedFields, content);
    watch(lib.editedRatings, content);
    watch(lib.editedOrientations, content);
    watch(lib.editedCaptions, content);
    watch(lib.editedTextFields, content);
    watch(lib.editedListFields, content);
    watch(lib.editedLocationShown, content);
    // Files re-read or followed: what the catalog records of them may differ.
    watch(lib.realChangeRecheck, content);

    // What the package should keep but the user is never asked about.
    watch(lib.viewMode, quiet);
    watch(lib.unfinishedAdd, quiet);
    watch(lib.sortField, quiet);
    watch(lib.sortAscending, quiet);
    watch(lib.lastSortField, quiet);
    watch(lib.lastSortAscending, quiet);
    watch(lib.thumbnailSize, quiet);
    watch(lib.listSize, quiet);
    watch(lib.tileDetails, quiet);
    watch(lib.tileTextSize, quiet);
    watch(lib.skippedFiles, quiet);
    watch(lib.skippedAlertOff, quiet);
    watch(lib.leftOutFiles, quiet);
    watch(lib.listColumns, quiet);
    watch(lib.infoPaneWidth, quiet);
    watch(lib.infoPaneTabOffset, quiet);
    watch(lib.infoPaneExpandedSections, quiet);
    watch(lib.hiddenLabelClasses, quiet);
    watch(lib.individuallyHiddenIDs, quiet);
    watch(lib.rootsRevision, quiet);
    m_cancellables.push_back(lib.thumbnailsChanged.add([this] {
        if (m_isReadyForEdits)
            m_quietDirty = true;
    }));
}

void Catalog::noteContentChange()
{
    if (!m_isReadyForEdits)
        return;
    // A content change needs writing, quietly when it turns out not to be real.
    m_quietDirty = true;
    if (m_realCheckScheduled)
        return;
    m_realCheckScheduled = true;
    MainDelivery::post(this, [this] {
        m_realCheckScheduled = false;
        recheckRealChanges();
    });
}

void Catalog::recheckRealChanges()
{
    const bool real = hasRealChangesNow();
    if (real && !isDocumentEdited()) {
        Document::updateChangeCount(ChangeKind::done);
        refreshEditedTitle();
    } else if (!real && isDocumentEdited()) {
        Document::updateChangeCount(ChangeKind::cleared);
        refreshEditedTitle();
    }
}

bool Catalog::hasRealChangesNow() const
{
    const ImageLibrary& lib = *m_library;
    const CatalogSaveModel::Baseline& baseline = m_changeBaseline;
    const ImageLibrary::Items& items = lib.assets.get();

    // Adding, removing and reordering items.
    if (items.size() != baseline.order.size())
        return true;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!baseline.order.at(i) || *baseline.order.at(i) != items.at(i).id())
            return true;

    if (!lib.embeddedSinceSave.isEmpty())
        return true;

    // A file followed away and back to its saved place is no change.
    if (!lib.followedSinceSave.isEmpty()) {
        for (const ImageAsset& item : items) {
            const QUuid& id = item.id();
            if (!lib.followedSinceSave.contains(id))
                continue;
            const auto path = baseline.paths.constFind(id);
            if (path == baseline.paths.cend() || *path != item.path())
                return true;
            const auto identity = baseline.identities.constFind(id);
            if (identity != baseline.identities.cend()) {
                if (!item.identity() || item.identity()->volumeID != identity->volumeID
                    || item.identity()->fileID != identity->fileID)
                    return true;
            } else if (item.identity()) {
                return true;
            }
        }
    }

    QSet<QUuid> compared = baseline.annotatedIDs;
    for (auto it = lib.editedRatings->cbegin(); it != lib.editedRatings->cend(); ++it)
        compared.insert(it.key());
    for (auto it = lib.editedCaptions->cbegin(); it != lib.editedCaptions->cend(); ++it)
        compared.insert(it.key());
    for (auto it = lib.editedOrientations->cbegin(); it != lib.editedOrientations->cend(); ++it)
        compared.insert(it.key());
    for (auto it = lib.editedLocationShown->cbegin(); it != lib.editedLocationShown->cend(); ++it)
        compared.insert(it.key());
    for (const auto& perField : lib.editedTextFields.get())
        for (auto it = perField.cbegin(); it != perField.cend(); ++it)
            compared.insert(it.key());
    for (const auto& perField : lib.editedListFields.get())
        for (auto it = perField.cbegin(); it != perField.cend(); ++it)
            compared.insert(it.key());

    QHash<QUuid, CatalogSaveModel::Current> current;
    for (const ImageAsset& item : items) {
        const QUuid& id = item.id();
        if (!item.label() && !compared.contains(id))
            continue;
        CatalogSaveModel::TileContent content;
        if (item.label())
            content.label = LabelColors::rawValue(*item.label());
        if (auto it = lib.editedRatings->constFind(id); it != lib.editedRatings->cend())
            content.rating = *it;
        if (auto it = lib.editedCaptions->constFind(id); it != lib.editedCaptions->cend())
            content.caption = *it;
        if (auto it = lib.editedOrientations->constFind(id); it != lib.editedOrientations->cend())
            content.orientation = *it;
        if (auto it = lib.editedLocationShown->constFind(id); it != lib.editedLocationShown->cend())
            content.places = *it;
        for (auto field = lib.editedTextFields->cbegin(); field != lib.editedTextFields->cend(); ++field)
            if (auto it = field->constFind(id); it != field->cend())
                content.fields.insert(MetaFields::rawValue(field.key()), *it);
        for (auto field = lib.editedListFields->cbegin(); field != lib.editedListFields->cend(); ++field)
            if (auto it = field->constFind(id); it != field->cend())
                content.lists.insert(MetaFields::rawValue(field.key()), *it);
        current.insert(id, CatalogSaveModel::Current { std::move(content), item.metadata() });
    }
    return CatalogSaveModel::hasRealChanges(current, baseline);
}

void Catalog::refreshEditedTitle()
{
    if (MainDelivery::isMainThread()) {
        Q_EMIT editedTitleChanged();
        return;
    }
    MainDelivery::post(this, [this] { Q_EMIT editedTitleChanged(); });
}

void Catalog::updateChangeCount(ChangeKind kind)
{
    Document::updateChangeCount(kind);
    refreshEditedTitle();
}

bool Catalog::isUntouchedUntitled() const
{
    return !fileURL() && !m_library->hasEverHadItems() && !isDocumentEdited();
}

} // namespace vt
