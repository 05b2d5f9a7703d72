/*
 * Keeps one process-wide table of window widths per document, filled by the note functions and
 * read through parts() and partsOf(); only a root width that differs sends a notification.
 */
#include "content/WindowFit.h"

#include "platform/NotificationCenter.h"

namespace vt::WindowFit {

namespace {

QHash<QUuid, Parts>& table()
{
    static QHash<QUuid, Parts> entries;
    return entries;
}

} // namespace

QString changed()
{
    return QStringLiteral("VT.windowFitChanged");
}

QString documentIDKey()
{
    return QStringLiteral("documentID");
}

const QHash<QUuid, Parts>& parts()
{
    return table();
}

Parts partsOf(const QUuid& documentID)
{
    return table().value(documentID);
}

void noteRoot(const QUuid& documentID, double width)
{
    // Looked up before operator[] inserts a zeroed entry, so a width of 0 for a document without
    // an entry is still posted.
    const auto found = table().constFind(documentID);
    if (found != table().constEnd() && found->root == width)
        return;
    table()[documentID].root = width;
    NotificationCenter::shared().post(changed(), { { documentIDKey(), QVariant::fromValue(documentID) } });
}

void noteRowNeeds(const QUuid& documentID, double width)
{
    table()[documentID].rowNeeds = width;
}

void noteStatusNeeds(const QUuid& documentID, double width)
{
    table()[documentID].statusNeeds = width;
}

} // namespace vt::WindowFit
