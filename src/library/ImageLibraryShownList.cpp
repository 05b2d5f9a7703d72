// The shown list: the label filter, items hidden one by one, and find results.
#include "library/ImageLibrary.h"

#include <algorithm>

namespace vt {

// An item without a label is class 0, so it has a swatch of its own like the labelled ones.
int ImageLibrary::labelClass(const ImageAsset& asset)
{
    const auto label = asset.label();
    return label ? LabelColors::rawValue(*label) : 0;
}

const QSet<int>& ImageLibrary::allSwatchClasses()
{
    static const QSet<int> classes { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    return classes;
}

// Off wins over mixed. Mixed means that some items of the class show while others are hidden one
// by one.
ImageLibrary::SwatchState ImageLibrary::swatchState(int labelClass) const
{
    if (hiddenLabelClasses->contains(labelClass))
        return SwatchState::off;
    if (m_cachedMixedClasses.contains(labelClass))
        return SwatchState::mixed;
    return SwatchState::on;
}

bool ImageLibrary::isFilterActive() const
{
    return !hiddenLabelClasses->isEmpty() || !individuallyHiddenIDs->isEmpty();
}

// Rebuilds the filtered list and the mixed classes together, in one pass. Hiding one by one is
// tested first, so such an item stays out even when its class is shown.
void ImageLibrary::computeLabelFilter()
{
    const QSet<int>& hiddenClasses = hiddenLabelClasses.get();
    const IDSet& hiddenItems = individuallyHiddenIDs.get();
    if (hiddenClasses.isEmpty() && hiddenItems.isEmpty()) {
        m_labelFilteredAssets = assets.get(); // shared, not copied
        m_cachedMixedClasses.clear();
        return;
    }
    Items shown;
    shown.reserve(assets->size());
    QSet<int> shownClasses;
    QSet<int> hiddenItemClasses;
    for (const ImageAsset& asset : assets.get()) {
        const int c = labelClass(asset);
        if (hiddenItems.contains(asset.id())) {
            hiddenItemClasses.insert(c);
        } else if (!hiddenClasses.contains(c)) {
            shown.append(asset);
            shownClasses.insert(c);
        }
    }
    m_labelFilteredAssets = std::move(shown);
    // If items A and B are both class 2 and only A is hidden, 2 is in both sets and its swatch is
    // mixed. With both hidden, 2 is not among the shown classes, and swatchState gives on.
    m_cachedMixedClasses = hiddenItemClasses & shownClasses;
}

// Puts the find results on top of the label filter, so the filter has to be computed first.
// Without a find, the displayed list is the filtered one.
void ImageLibrary::recomputeDisplayed()
{
    computeLabelFilter();
    if (!findMatches) {
        m_cachedDisplayedAssets = m_labelFilteredAssets;
        return;
    }
    // A find in the whole catalog ignores the filter and can show items that are hidden by it.
    const Items& base = findScope.get() == FindScope::wholeCatalog ? assets.get() : m_labelFilteredAssets;
    findScopeCount.set(int(base.size()));
    Items shown;
    for (const ImageAsset& asset : base) {
        // Items in findKeep stay in the list even when they do not match.
        if (findMatches->contains(asset.id()) || findKeep.contains(asset.id()))
            shown.append(asset);
    }
    m_cachedDisplayedAssets = std::move(shown);
}

// Shows one class alone, or all classes again when it already stands alone. For class 3 the others
// are 0 to 2 and 4 to 9; if all of these are hidden and 3 is not, the hidden set is emptied.
void ImageLibrary::soloSwatch(int c)
{
    QSet<int> others = allSwatchClasses();
    others.remove(c);
    const bool standsAlone = !hiddenLabelClasses->contains(c)
        && std::all_of(
            others.begin(), others.end(), [this](int o) { return hiddenLabelClasses->contains(o); });
    if (standsAlone) {
        hiddenLabelClasses.set({});
    } else {
        hiddenLabelClasses.set(others); // nothing follows when it already is
        IDSet ofClass;
        for (const ImageAsset& asset : assets.get()) {
            if (labelClass(asset) == c)
                ofClass.insert(asset.id());
        }
        // Items of the class hidden one by one come back, so the class is shown whole. Those of
        // other classes stay hidden one by one.
        if (individuallyHiddenIDs->intersects(ofClass))
            individuallyHiddenIDs.set(individuallyHiddenIDs.get() - ofClass);
    }
    pruneSelectionToVisible();
}

// An off or mixed swatch becomes fully on; only a class with nothing hidden is turned off. A mixed
// class therefore takes two toggles to hide.
void ImageLibrary::toggleSwatch(int c)
{
    IDSet ofClass;
    for (const ImageAsset& asset : assets.get()) {
        if (labelClass(asset) == c)
            ofClass.insert(asset.id());
    }
    const bool someHidden = individuallyHiddenIDs->intersects(ofClass);
    QSet<int> classes = hiddenLabelClasses.get();
    if (classes.contains(c) || someHidden) {
        classes.remove(c);
        hiddenLabelClasses.set(classes);
        if (someHidden)
            individuallyHiddenIDs.set(individuallyHiddenIDs.get() - ofClass);
    } else {
        classes.insert(c);
        hiddenLabelClasses.set(classes);
    }
    pruneSelectionToVisible();
}

// Clears both kinds of hiding and also ends a find, since its results would still hold items back.
void ImageLibrary::filterShowAll()
{
    if (!hiddenLabelClasses->isEmpty())
        hiddenLabelClasses.set({});
    if (!individuallyHiddenIDs->isEmpty())
        individuallyHiddenIDs.set({});
    if (!findMatches && findText->isEmpty()) {
        keepSelectionInView();
        return;
    }
    Q_EMIT findTextWanted(QString());
    // A counter rather than a flag, so that each request is a change of value.
    findClearRequest.set(findClearRequest + 1);
    keepSelectionInView();
}

// The matches themselves depend on this choice, so the search has to run again, as it does for the
// match case.
void ImageLibrary::setFindSearchIn(FindSearchIn choice)
{
    if (findSearchIn.get() == choice)
        return;
    findSearchIn.set(choice);
    Q_EMIT findRunWanted(false, 0);
}

void ImageLibrary::setFindMatchCase(bool on)
{
    if (findMatchCase.get() == on)
        return;
    findMatchCase.set(on);
    Q_EMIT findRunWanted(false, 0);
}

void ImageLibrary::setFindScope(FindScope scope)
{
    if (findScope.get() == scope)
        return;
    findScope.set(scope);
    // The matches hold for either scope; only the list they are picked from changes, so no new
    // search is needed.
    if (findMatches)
        Q_EMIT findDisplayWanted();
}

// Swaps shown and hidden: with A and B shown and C hidden, A and B end up hidden one by one and C
// shows.
void ImageLibrary::filterShowHidden()
{
    // Collected before the filter is touched, because it must describe what was shown until now.
    IDSet shownNow;
    shownNow.reserve(m_cachedDisplayedAssets.size());
    for (const ImageAsset& asset : m_cachedDisplayedAssets)
        shownNow.insert(asset.id());
    if (!hiddenLabelClasses->isEmpty())
        hiddenLabelClasses.set({});
    if (individuallyHiddenIDs.get() != shownNow)
        individuallyHiddenIDs.set(shownNow);
    pruneSelectionToVisible();
}

// Hides the displayed items that are not selected. Earlier hiding is added to, not replaced.
void ImageLibrary::filterShowSelected()
{
    if (selectedIDs->isEmpty())
        return;
    IDSet toHide;
    for (const ImageAsset& asset : m_cachedDisplayedAssets) {
        if (!selectedIDs->contains(asset.id()))
            toHide.insert(asset.id());
    }
    if (toHide.isEmpty())
        return;
    individuallyHiddenIDs.set(individuallyHiddenIDs.get() | toHide);
    pruneSelectionToVisible();
}

void ImageLibrary::filterHideSelected()
{
    // Also leaves when everything selected is hidden already, as nothing would change.
    if (selectedIDs->isEmpty() || individuallyHiddenIDs->contains(selectedIDs.get()))
        return;
    individuallyHiddenIDs.set(individuallyHiddenIDs.get() | selectedIDs.get());
    pruneSelectionToVisible();
}

// Drops selected items and the anchor that are not in the displayed list. It reads the cached list
// as it stands, so that list must be up to date at the call.
void ImageLibrary::pruneSelectionToVisible()
{
    IDSet visible;
    visible.reserve(m_cachedDisplayedAssets.size());
    for (const ImageAsset& asset : m_cachedDisplayedAssets)
        visible.insert(asset.id());
    if (!visible.contains(selectedIDs.get()))
        selectedIDs.set(selectedIDs.get() & visible);
    if (anchorID.get() && !visible.contains(*anchorID.get()))
        anchorID.set(std::nullopt);
}

// Sets both parts of the filter and leaves the selection alone, unlike the commands above.
void ImageLibrary::restoreFilter(QSet<int> hiddenClasses, IDSet individuallyHidden)
{
    hiddenLabelClasses.set(std::move(hiddenClasses));
    individuallyHiddenIDs.set(std::move(individuallyHidden));
}

} // namespace vt
