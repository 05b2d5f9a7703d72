// Reads arbitrary bytes as a buffer of file events, as the drag-out follower
// does, and runs each reported name through the copy-name rule and the next
// free name; a name must never be cut beyond its event.
#include "fileops/DragOutFollow.h"
#include "fileops/FreeNameText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vt;
    qint64 events = 0;
    DragOutFollow::eachEvent(
        reinterpret_cast<const char*>(data), qint64(size), [&](int, quint32, const QString& name) {
            ++events;
            DragOutFollow::nameMatches(name, QStringLiteral("IMG_0042.jpg"));
            DragOutFollow::nameMatches(QStringLiteral("IMG_0042 2.jpg"), name);
            if (name.contains(QLatin1Char('/')) || name.isEmpty())
                return;
            QSet<QString> reserved;
            const QString free = FreeNameText::next(
                QStringLiteral("/d/") + name, reserved, [](const QString&) { return false; });
            if (!free.startsWith(QStringLiteral("/d/")) || !reserved.contains(free.toLower()))
                std::abort();
        });
    // Every event takes at least its fixed head.
    if (events > qint64(size / 16))
        std::abort();
    return 0;
}
