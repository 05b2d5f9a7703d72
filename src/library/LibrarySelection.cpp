#include "library/LibrarySelection.h"

#include "library/ImageLibrary.h"

namespace vt {

namespace {

using IDSet = QSet<QUuid>;
using Items = QList<ImageAsset>;

constexpr int kOpenWithSampleExtensions = 21;

} // namespace

LibrarySelection::LibrarySelection(ImageLibrary& library)
    : m_library(library)
{
    m_keepInViewSettle.setSingleShot(true);
    m_keepInViewSettle.setInterval(250);
    QObject::connect(&m_keepInViewSettle, &QTimer::timeout, &m_keepInViewSettle, [this] {
        if (!m_library.selectedIDs->isEmpty())
            m_library.revealRequest.set(m_library.revealRequest + 1);
    });
    m_library.selectedIDs.onDidSet([this](const IDSet& previous) { changed(previous); });
}

void LibrarySelection::changed(const IDSet& previous)
{
    if (previous == m_library.selectedIDs.get())
        return;
    if (m_library.findMatches) {
        const IDSet kept = m_library.findKeep & m_library.selectedIDs.get();
        if (kept != m_library.findKeep) {
            m_library.findKeep = kept;
            Q_EMIT m_library.findDisplayWanted();
        }
    }
    warmOpenWith();
}

void LibrarySelection::warmOpenWith()
{
    // The walk is worked out only for a part that listens.
    if (m_library.selectedIDs->isEmpty() || !m_library.openWithListened())
        return;
    QString first;
    QSet<QString> extensions;
    QStringList sample;
    for (const ImageAsset& asset : m_library.assets.get()) {
        if (!m_library.selectedIDs->contains(asset.id()))
            continue;
        if (first.isEmpty())
            first = asset.path();
        if (!extensions.contains(asset.fileExtension())) {
            extensions.insert(asset.fileExtension());
            sample.append(asset.path());
            if (extensions.size() >= kOpenWithSampleExtensions)
                break;
        }
    }
    Q_EMIT m_library.openWithWanted(QStringList { first } + sample);
}

void LibrarySelection::selectAll()
{
    const Items& shown = m_library.cachedDisplayedAssets();
    if (shown.isEmpty())
        return;
    m_library.userInteractedSinceLoad.set(true);
    // Taken before: a shown list made while the selection is told is not the
    // one the selection was made from.
    const std::uint64_t shownAt = m_library.shownRevision();
    IDSet all;
    all.reserve(shown.size());
    // Read through the constant list: a non-constant walk would copy it.
    for (const ImageAsset& asset : shown)
        all.insert(asset.id());
    m_library.selectedIDs.set(std::move(all));
    m_allSelectedAt = std::pair(m_library.selectedIDs.revision(), shownAt);
    m_library.anchorID.set(shown.constFirst().id());
}

bool LibrarySelection::selectsAllOf(const Items& items) const
{
    return m_allSelectedAt && m_allSelectedAt->first == m_library.selectedIDs.revision()
        && m_allSelectedAt->second == m_library.shownRevision()
        && items.isSharedWith(m_library.cachedDisplayedAssets());
}

void LibrarySelection::deselectAll()
{
    if (m_library.selectedIDs->isEmpty())
        return;
    m_library.userInteractedSinceLoad.set(true);
    m_library.selectedIDs.set({});
    m_library.anchorID.set(std::nullopt);
    m_library.revealRequest.set(m_library.revealRequest + 1);
}

void LibrarySelection::selectSingle(const QUuid& id)
{
    m_library.userInteractedSinceLoad.set(true);
    m_library.selectedIDs.set({ id });
    m_library.anchorID.set(id);
}

void LibrarySelection::syncFromGrid(IDSet ids, std::optional<QUuid> anchor)
{
    m_library.userInteractedSinceLoad.set(true);
    m_library.selectedIDs.set(std::move(ids));
    m_library.anchorID.set(anchor);
}

void LibrarySelection::land(const QUuid& id)
{
    m_library.selectedIDs.set({ id });
    m_library.anchorID.set(id);
    m_library.revealRequest.set(m_library.revealRequest + 1);
}

void LibrarySelection::keepInView()
{
    if (m_library.selectedIDs->isEmpty())
        return;
    m_library.revealRequest.set(m_library.revealRequest + 1);
    m_keepInViewSettle.start(); // restarts a pending one
}

QStringList LibrarySelection::selectedURLs() const
{
    QStringList urls;
    for (const ImageAsset& asset : m_library.assets.get()) {
        if (m_library.selectedIDs->contains(asset.id()))
            urls.append(asset.path());
    }
    return urls;
}

void LibrarySelection::openFind()
{
    if (!m_library.findOpen.get()) {
        m_library.findOpen.set(true);
        m_library.noteFindOrSort(QStringLiteral("Find"));
    }
    m_library.findFocusRequest.set(m_library.findFocusRequest + 1);
}

int LibrarySelection::selectRevealing(const IDSet& ids)
{
    IDSet found;
    std::optional<QUuid> first;
    QSet<int> classes;
    for (const ImageAsset& asset : m_library.assets.get()) {
        if (!ids.contains(asset.id()))
            continue;
        found.insert(asset.id());
        if (!first)
            first = asset.id();
        classes.insert(m_library.labelClass(asset));
    }
    if (found.isEmpty())
        return 0;
    if (m_library.hiddenLabelClasses->intersects(classes))
        m_library.hiddenLabelClasses.set(m_library.hiddenLabelClasses.get() - classes);
    if (m_library.individuallyHiddenIDs->intersects(found))
        m_library.individuallyHiddenIDs.set(m_library.individuallyHiddenIDs.get() - found);
    m_library.userInteractedSinceLoad.set(true);
    const int count = int(found.size());
    m_library.selectedIDs.set(std::move(found));
    m_library.anchorID.set(first);
    m_library.revealRequest.set(m_library.revealRequest + 1);
    return count;
}

void LibrarySelection::pruneToVisible()
{
    IDSet visible;
    visible.reserve(m_library.cachedDisplayedAssets().size());
    for (const ImageAsset& asset : m_library.cachedDisplayedAssets())
        visible.insert(asset.id());
    if (!visible.contains(m_library.selectedIDs.get()))
        m_library.selectedIDs.set(m_library.selectedIDs.get() & visible);
    if (m_library.anchorID.get() && !visible.contains(*m_library.anchorID.get()))
        m_library.anchorID.set(std::nullopt);
}

} // namespace vt
