/*
 * Turns changes in the library into two states: m_quietDirty, which says that something needs
 * writing, and the document's edited state. Both kinds of subscription set the first, while
 * content changes also post one check that compares the library and sets or clears the second.
 * Changes made while m_isReadyForEdits is false count for neither.
 */
#include "catalog/Catalog.h"

#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"

namespace vt {

void Catalog::wireDirtyTracking()
{
    ImageLibrary& lib = *m_library;
    // Published<int> only serves to name the enumerator; every Published<Value> has a Start type
    // of its own, hence the cast in `watch`.
    constexpr auto skip = Published<int>::Start::skipCurrentValue;
    auto content = [this](const auto&) { noteContentChange(); };
    auto quiet = [this](const auto&) {
        if (m_isReadyForEdits)
            m_quietDirty = true;
    };
    auto watch = [&](auto& value, const auto& reaction) {
        using Value = std::decay_t<decltype(value.get())>;
        // The reactions are generic lambdas, so the std::function fixes the argument type to that
        // of this value.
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
    // This signal passes no argument, so `quiet`, which takes one, does not fit.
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
    // Changes that arrive before the posted check runs share it: ten ratings set in a row post one
    // check.
    if (m_realCheckScheduled)
        return;
    m_realCheckScheduled = true;
    MainDelivery::post(this, [this] {
        // Cleared before the check, so that a change noted during it posts another.
        m_realCheckScheduled = false;
        recheckRealChanges();
    });
}

void Catalog::recheckRealChanges()
{
    // Works both ways: an edit taken back clears the edited state again.
    const bool real = hasRealChangesNow();
    if (real && !isDocumentEdited()) {
        // The base class is called directly because this class's updateChangeCount() refreshes the
        // title too, which would then happen twice.
        Document::updateChangeCount(ChangeKind::done);
        refreshEditedTitle();
    } else if (!real && isDocumentEdited()) {
        Document::updateChangeCount(ChangeKind::cleared);
        refreshEditedTitle();
    }
}

bool Catalog::hasRealChangesNow() const
{
    return m_changes.update(*m_library);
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
    // A library that was filled and emptied again does not count as untouched.
    return !fileURL() && !m_library->hasEverHadItems() && !isDocumentEdited();
}

} // namespace vt
