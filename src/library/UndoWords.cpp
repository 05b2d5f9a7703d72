/*
 * Builds the English texts around undo: menu titles and the messages about items re-added, removed
 * or not changed. menuTitle() picks a title by the type held in the action's payload and passes on
 * the list size where the title depends on a count; redoMenuTitle() derives its text from that
 * title. Numbers shown in a text go through count(), while the wordings for a single item are
 * written out.
 */
#include "library/UndoWords.h"

#include <QLocale>

#include <variant>

namespace vt::UndoWords {

namespace {

// Joins several lambdas into one callable by inheriting from them. The using line brings their
// call operators into one overload set, from which std::visit picks by the payload's type.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the braces in menuTitle() deduce the base types from the lambdas, whose types have no names
// to write out.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

using A = UndoableAction;

} // namespace

QString count(qint64 n)
{
    // The default locale groups the digits: 1234 reads "1,234" in US English.
    return QLocale().toString(n);
}

QString moveToTrash()
{
    return QStringLiteral("Undo Move to Trash");
}

QString removeFromCatalog()
{
    return QStringLiteral("Undo Remove from Catalog");
}

QString move()
{
    return QStringLiteral("Undo Move");
}

QString rename()
{
    return QStringLiteral("Undo Rename");
}

QString copy()
{
    return QStringLiteral("Undo Copy");
}

QString sort()
{
    return QStringLiteral("Undo Sort");
}

QString editRating()
{
    return QStringLiteral("Undo Edit Rating");
}

QString rotate()
{
    return QStringLiteral("Undo Rotate");
}

QString gpsData()
{
    return QStringLiteral("Undo GPS Data");
}

QString editLabel()
{
    return QStringLiteral("Undo Edit Label");
}

QString editCaption()
{
    return QStringLiteral("Undo Edit Caption");
}

QString editMetadata()
{
    return QStringLiteral("Undo Edit Metadata");
}

QString updateToNewFile()
{
    return QStringLiteral("Undo Update to New File");
}

QString addItems(qint64 n)
{
    if (n == 1)
        return QStringLiteral("Undo Add 1 Item");
    // Zero takes the plural as well: "Undo Add 0 Items".
    return QStringLiteral("Undo Add ") + count(n) + QStringLiteral(" Items");
}

QString locateMissing(qint64 n)
{
    if (n == 1)
        return QStringLiteral("Undo Locate Missing (1 Item)");
    return QStringLiteral("Undo Locate Missing (") + count(n) + QStringLiteral(" Items)");
}

QString readChanges(qint64 n)
{
    // The singular shows no number and says "File"; three items give "Undo Read Changes from Files
    // (3 Items)".
    if (n == 1)
        return QStringLiteral("Undo Read Changes from File");
    return QStringLiteral("Undo Read Changes from Files (") + count(n) + QStringLiteral(" Items)");
}

QString reAdded(qint64 n)
{
    if (n == 1)
        return QStringLiteral("1 item re-added.");
    return count(n) + QStringLiteral(" items re-added.");
}

QString addedRemoved(qint64 n)
{
    if (n == 1)
        return QStringLiteral("1 added item removed from the catalog.");
    return count(n) + QStringLiteral(" added items removed from the catalog.");
}

QString removedCatalogOnly(qint64 n)
{
    if (n == 1)
        return QStringLiteral(
            "Removed from the catalog only: the file could not be reached (Ctrl+Z to undo)");
    return count(n)
        + QStringLiteral(
            " items removed from the catalog only: their files could not be reached (Ctrl+Z to undo)");
}

QString notChangedOne(const QString& fileName)
{
    // The name goes in unchanged between typographic quotes, which are written as escapes.
    return QStringLiteral("\u201c") + fileName
        + QStringLiteral(
            "\u201d not changed: a different file is now at its location. Use \u201cUpdate to New "
            "File\u2026\u201d in the Info pane first.");
}

QString notChangedMany(qint64 n)
{
    // Worded for several items; notChangedOne() covers a single one and names its file.
    return count(n) + QStringLiteral(" items not changed: a different file is now at each location.");
}

QString menuTitle(const UndoableAction& action)
{
    // There is a lambda for each payload type and no catch-all, so a type added to the variant
    // does not build until it gets a title here. Reorder is the one case that looks at a flag:
    // "Undo Sort" when isSort is set, else "Undo Move".
    return std::visit(Overloaded {
                          [](const A::MoveToTrash&) { return moveToTrash(); },
                          [](const A::RemoveFromGrid&) { return removeFromCatalog(); },
                          [](const A::ClearGrid&) { return removeFromCatalog(); },
                          [](const A::DragOutMove&) { return move(); },
                          [](const A::RenameFile&) { return rename(); },
                          [](const A::CrossWindowMove&) { return move(); },
                          [](const A::CrossWindowCopy&) { return copy(); },
                          [](const A::Reorder& r) { return r.isSort ? sort() : move(); },
                          [](const A::EditRating&) { return editRating(); },
                          [](const A::EditOrientation&) { return rotate(); },
                          [](const A::EditGPSTrust&) { return gpsData(); },
                          [](const A::EditLabel&) { return editLabel(); },
                          [](const A::EditCaption&) { return editCaption(); },
                          [](const A::EditField&) { return editMetadata(); },
                          [](const A::EditListField&) { return editMetadata(); },
                          [](const A::EditLocationShown&) { return editMetadata(); },
                          [](const A::UpdateToNewFile&) { return updateToNewFile(); },
                          [](const A::AddItems& a) { return addItems(a.ids.size()); },
                          [](const A::LocateMissing& l) { return locateMissing(l.records.size()); },
                          [](const A::ReadChanges& r) { return readChanges(r.snapshots.size()); },
                      },
        action.payload);
}

QString redoMenuTitle(const UndoableAction& action)
{
    // Cuts the five characters of "Undo ", so "Undo Rename" becomes "Redo Rename". Each title from
    // menuTitle() must keep that beginning, or its first letters would be lost here.
    return QStringLiteral("Redo ") + menuTitle(action).mid(5);
}

} // namespace vt::UndoWords
