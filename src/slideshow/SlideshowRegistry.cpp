/*
 * Keeps one process-wide list of weak pointers to shows, reached by every function through
 * shows(), which first drops the entries whose controller has been destroyed.
 */
#include "slideshow/SlideshowRegistry.h"

#include "slideshow/SlideshowController.h"

#include <QPointer>

namespace vt::SlideshowRegistry {
namespace {
QList<QPointer<SlideshowController>>& shows()
{
    static QList<QPointer<SlideshowController>> list;
    list.removeAll(nullptr);
    return list;
}
} // namespace

void add(SlideshowController* show)
{
    // Refusing duplicates keeps a show listed once, at its first place.
    if (show && !contains(show))
        shows().append(show);
}

void remove(SlideshowController* show)
{
    shows().removeAll(show);
}

bool contains(const SlideshowController* show)
{
    for (const auto& s : shows())
        if (s == show)
            return true;
    return false;
}

QList<SlideshowController*> running()
{
    // A separate list lets the caller stop shows while walking it.
    QList<SlideshowController*> list;
    for (const auto& s : shows())
        list.append(s.data());
    return list;
}

} // namespace vt::SlideshowRegistry
