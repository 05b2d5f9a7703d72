/*
 * Words the count for the find bar, settling the cases of no find and of nothing shown before any
 * number is formatted.
 */
#include "find/FindCount.h"

#include "find/FindWords.h"
#include "library/ImageLibrary.h"

#include <QLocale>

namespace vt::FindCount {

namespace {

QString formatted(qint64 number)
{
    const QString text = QLocale().toString(number);
    return text.isEmpty() ? QString::number(number) : text;
}

} // namespace

QString text(bool active, qint64 shown, qint64 inScope)
{
    if (!active)
        return QString();
    if (shown == 0)
        return FindWords::noItemsMatch();
    return FindWords::countOf(formatted(shown), formatted(inScope), inScope);
}

QString text(const ImageLibrary& library)
{
    // A find is active once findMatches holds a value, even an empty one.
    return text(library.findMatches.has_value(), library.cachedDisplayedAssets().size(),
        library.findScopeCount.get());
}

} // namespace vt::FindCount
