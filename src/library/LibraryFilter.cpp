// The commands that change what a catalog shows.
#include "library/LibraryFilter.h"

#include <algorithm>

namespace vt::LibraryFilter {

namespace {

using IDSet = ImageLibrary::IDSet;

// Goes through all items of the catalog rather than the shown ones, because callers use the result
// to find hidden items of the class.
IDSet ofClass(const ImageLibrary& library, int c)
{
    IDSet ids;
    for (const ImageAsset& asset : library.assets.get()) {
        if (ImageLibrary::labelClass(asset) == c)
            ids.insert(asset.id());
    }
    return ids;
}

} // namespace

// Off is tested before mixed, so a hidden class reads as off even when some of its items are also
// hidden one by one.
SwatchState swatchState(const ImageLibrary& library, int labelClass)
{
    if (library.hiddenLabelClasses->contains(labelClass))
        return SwatchState::off;
    if (library.cachedMixedClasses().contains(labelClass))
        return SwatchState::mixed;
    return SwatchState::on;
}

// Covers the swatches and the items hidden one by one; a find in progress does not count.
bool isActive(const ImageLibrary& library)
{
    return !library.hiddenLabelClasses->isEmpty() || !library.individuallyHiddenIDs->isEmpty();
}

// Works as a switch: the first call leaves only this class on, and a second call finds it standing
// alone and turns every class on again. With classes 0, 1 and 2, soloing 1 hides {0, 2}, and
// soloing 1 again hides none.
void soloSwatch(ImageLibrary& library, int c)
{
    auto& hiddenClasses = library.hiddenLabelClasses;
    QSet<int> others = ImageLibrary::allSwatchClasses();
    others.remove(c);
    const bool standsAlone = !hiddenClasses->contains(c)
        && std::all_of(others.begin(), others.end(), [&](int o) { return hiddenClasses->contains(o); });
    if (standsAlone) {
        hiddenClasses.set({});
    } else {
        hiddenClasses.set(others); // nothing follows when it already is
        // Items of this class that were hidden one by one come back, since otherwise the class
        // would stand alone with gaps. Those of other classes stay in the set.
        const IDSet sameClass = ofClass(library, c);
        if (library.individuallyHiddenIDs->intersects(sameClass))
            library.individuallyHiddenIDs.set(library.individuallyHiddenIDs.get() - sameClass);
    }
    library.pruneSelectionToVisible();
}

// A class that is only partly shown is completed first, not switched off. With one of its items
// hidden singly, the first call brings that item back and the second call hides the whole class.
void toggleSwatch(ImageLibrary& library, int c)
{
    const IDSet sameClass = ofClass(library, c);
    const bool someHidden = library.individuallyHiddenIDs->intersects(sameClass);
    QSet<int> classes = library.hiddenLabelClasses.get();
    if (classes.contains(c) || someHidden) {
        classes.remove(c);
        library.hiddenLabelClasses.set(classes);
        if (someHidden)
            library.individuallyHiddenIDs.set(library.individuallyHiddenIDs.get() - sameClass);
    } else {
        classes.insert(c);
        library.hiddenLabelClasses.set(classes);
    }
    library.pruneSelectionToVisible();
}

// Ends any find as well as both kinds of hiding. Nothing gets hidden here, so the selection is
// kept in view rather than pruned.
void showAll(ImageLibrary& library)
{
    if (!library.hiddenLabelClasses->isEmpty())
        library.hiddenLabelClasses.set({});
    if (!library.individuallyHiddenIDs->isEmpty())
        library.individuallyHiddenIDs.set({});
    if (!library.findMatches && library.findText->isEmpty()) {
        library.keepSelectionInView();
        return;
    }
    Q_EMIT library.findTextWanted(QString());
    // A counter, so that every call is a change that can be noticed, even when two clear requests
    // follow each other.
    library.findClearRequest.set(library.findClearRequest + 1);
    library.keepSelectionInView();
}

// Swaps shown and hidden. With A and B shown and C hidden, A and B become the hidden set and C
// appears; calling it again swaps them back. The set is replaced, not added to, because whatever
// was hidden before must now show.
void showHidden(ImageLibrary& library)
{
    // Collected before any filter changes, since the displayed list follows the filters.
    IDSet shownNow;
    shownNow.reserve(library.cachedDisplayedAssets().size());
    for (const ImageAsset& asset : library.cachedDisplayedAssets())
        shownNow.insert(asset.id());
    if (!library.hiddenLabelClasses->isEmpty())
        library.hiddenLabelClasses.set({});
    if (library.individuallyHiddenIDs.get() != shownNow)
        library.individuallyHiddenIDs.set(shownNow);
    library.pruneSelectionToVisible();
}

void showSelected(ImageLibrary& library)
{
    const IDSet& selected = library.selectedIDs.get();
    if (selected.isEmpty())
        return;
    // Only items on display are candidates, and they are added to the set, so items hidden earlier
    // stay hidden.
    IDSet toHide;
    for (const ImageAsset& asset : library.cachedDisplayedAssets()) {
        if (!selected.contains(asset.id()))
            toHide.insert(asset.id());
    }
    if (toHide.isEmpty())
        return;
    library.individuallyHiddenIDs.set(library.individuallyHiddenIDs.get() | toHide);
    library.pruneSelectionToVisible();
}

void hideSelected(ImageLibrary& library)
{
    const IDSet& selected = library.selectedIDs.get();
    // True when every selected item is in the hidden set already; nothing would change then.
    if (selected.isEmpty() || library.individuallyHiddenIDs->contains(selected))
        return;
    library.individuallyHiddenIDs.set(library.individuallyHiddenIDs.get() | selected);
    library.pruneSelectionToVisible();
}

// Leaves the selection alone, unlike the commands above, which prune or reveal it.
void restore(ImageLibrary& library, QSet<int> hiddenClasses, QSet<QUuid> individuallyHidden)
{
    library.hiddenLabelClasses.set(std::move(hiddenClasses));
    library.individuallyHiddenIDs.set(std::move(individuallyHidden));
}

void setFindSearchIn(ImageLibrary& library, FindSearchIn choice)
{
    // Setting the same choice again must not start another run of the find.
    if (library.findSearchIn.get() == choice)
        return;
    library.findSearchIn.set(choice);
    Q_EMIT library.findRunWanted(false, 0);
}

void setFindMatchCase(ImageLibrary& library, bool on)
{
    if (library.findMatchCase.get() == on)
        return;
    library.findMatchCase.set(on);
    Q_EMIT library.findRunWanted(false, 0);
}

void setFindScope(ImageLibrary& library, ImageLibrary::FindScope scope)
{
    if (library.findScope.get() == scope)
        return;
    library.findScope.set(scope);
    // Without matches there is nothing to show differently; the scope is just remembered.
    if (library.findMatches)
        Q_EMIT library.findDisplayWanted();
}

} // namespace vt::LibraryFilter
