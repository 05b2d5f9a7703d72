/*
 * Builds the wording of the alerts for missing and replaced files, and sums up a drag that holds
 * items which cannot be moved. The message and informative functions keep no state; for a replaced
 * file both take the same optional choice, so the caller must pass one value to both to get texts
 * that match. refusedDrag splits the dragged items into movable and refused in one pass, then
 * picks message, suppression key and second action together from that split.
 */
#include "grid/GridAlertTexts.h"

namespace vt::GridAlertTexts {

// Keeps both ends, so the start of the name and a usual extension stay readable. A name of 41
// characters becomes 19 + 1 + 20 = 40; sizes count UTF-16 units.
QString shortName(const QString& name)
{
    if (name.size() <= 40)
        return name;
    return name.left(19) + QChar(0x2026) + name.right(20);
}

QString missingMessage()
{
    return QStringLiteral("File not found");
}

QString missingInformative(const QString& fileName)
{
    return QStringLiteral("\u201C") + fileName
        + QStringLiteral("\u201D may have been moved or deleted. Choose Locate Missing\u2026 to find it.");
}

QString replacedMessage(std::optional<ReplacedChoice> only, const QString& fileName)
{
    // An empty optional equals no value, so no choice and remove both fall through to the general
    // text.
    if (only == ReplacedChoice::update)
        return QStringLiteral("Update \u201C") + shortName(fileName)
            + QStringLiteral("\u201D to the new file?");
    return QStringLiteral("A different file is now at this location");
}

QString replacedInformative(std::optional<ReplacedChoice> only, const QString& fileName)
{
    if (only == ReplacedChoice::update)
        return QStringLiteral(
            "This item\u2019s annotations in the catalog will be replaced with those in the new "
            "file. The file is not changed. You can undo this (Ctrl+Z).");
    if (only == ReplacedChoice::remove)
        return QStringLiteral("The file itself will not be deleted.");
    return QStringLiteral("\u201C") + fileName
        + QStringLiteral(
            "\u201D is not the file this item was made from. Update to New File reads the new file "
            "and replaces this item\u2019s annotations in the catalog. ")
        + QStringLiteral(
            "Remove from Catalog removes the item. Neither changes the file, and both can be undone "
            "(Ctrl+Z).");
}

std::optional<RefusedDrag> refusedDrag(const QList<DraggedItem>& items)
{
    QList<DraggedItem> refused;
    RefusedDrag r;
    for (const DraggedItem& item : items) {
        if (item.refused) {
            refused << item;
            if (item.missing)
                r.refusedMissing << item.id;
        } else {
            r.movable << item.id;
        }
    }
    if (items.isEmpty() || refused.isEmpty())
        return std::nullopt;
    const bool anyMissing = !r.refusedMissing.isEmpty();
    // A movable item outranks the rest: with one movable and one missing item the second action is
    // selectMovable, while refusedMissing still carries the missing id.
    if (!r.movable.isEmpty()) {
        r.message
            = QStringLiteral("Some selected items cannot be moved: their files are not available. The File "
                             "Status column shows why.");
        r.suppressKey = QStringLiteral("VT.suppressRefusedDragMixed");
        r.second = RefusedDrag::Second::selectMovable;
    } else if (refused.size() == 1) {
        // The reason is set into a sentence and gets its full stop here, so it must come without
        // one.
        const DraggedItem& one = refused.first();
        r.message = QStringLiteral("\u201C") + one.fileName + QStringLiteral("\u201D cannot be moved. ")
            + one.reason + QLatin1Char('.');
        r.suppressKey = one.missing ? QStringLiteral("VT.suppressRefusedDragMissing")
                                    : QStringLiteral("VT.suppressRefusedDragReplaced");
        r.second = one.missing ? RefusedDrag::Second::locateMissing : RefusedDrag::Second::none;
    } else {
        // At least two items are refused here, so neither flag stays true for want of items. One
        // missing and one replaced item clear both and give the general text, yet locateMissing is
        // still offered.
        bool allMissing = true;
        bool allReplaced = true;
        for (const DraggedItem& item : refused) {
            allMissing = allMissing && item.missing;
            allReplaced = allReplaced && item.replaced;
        }
        r.suppressKey = QStringLiteral("VT.suppressRefusedDragSeveral");
        if (allMissing)
            r.message = QStringLiteral("These items cannot be moved. Files not found.");
        else if (allReplaced)
            r.message
                = QStringLiteral("These items cannot be moved. A different file is now at each location.");
        else
            r.message = QStringLiteral(
                "These items cannot be moved: their files are not available. The File Status "
                "column shows why.");
        r.second = anyMissing ? RefusedDrag::Second::locateMissing : RefusedDrag::Second::none;
    }
    return r;
}

QString suppressionTitle()
{
    return QStringLiteral("Do not show this message again");
}

} // namespace vt::GridAlertTexts
