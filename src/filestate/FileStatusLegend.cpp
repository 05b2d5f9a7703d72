/*
 * Holds the fixed content of the legend: a table of sample badges with explanations, plus a title
 * and an introduction. The titles of the file states come from FileStateWords in their long forms,
 * whereas the status column uses shorter words for a replaced or cloud-only file. Callers share
 * one table and get it by reference.
 */
#include "filestate/FileStatusLegend.h"

#include "filestate/FileStateWords.h"

namespace vt::FileStatusLegend {

const QList<Row>& rows()
{
    // Built once on the first call, even if several threads arrive together. The values are
    // positional: words, symbol, colour, border, dimmed, selected, explanation. The three flags
    // are all bools, so two swapped ones still compile and merely describe a wrong sample; true,
    // true, false for the Trash means a border and a faded picture without a ring.
    static const QList<Row> table {
        { FileStateWords::replaced(), QStringLiteral("arrow.left.arrow.right.square.fill"), Colour::red, true,
            false, false,
            QStringLiteral(
                "Another file was put in this file’s place. The item cannot be changed: use “Update to New "
                "File…” in the Info pane, or remove it from the catalog.") },
        { FileStateWords::changedByApp(), QStringLiteral("pencil.circle"), Colour::secondaryLabel, false,
            false, false,
            QStringLiteral(
                "The same photo, saved again by another app. Use “Read Changes from File” in the Info pane "
                "(or Action ▸ Read Changes from Files) to update its details. Your annotations are kept.") },
        { FileStateWords::notFound(), QStringLiteral("exclamationmark.triangle.fill"), Colour::red, true,
            false, false,
            QStringLiteral(
                "Moved or deleted outside Vantorelle. Choose Find ▸ Locate Missing… to show the catalog "
                "where it is now. You can still change its annotations.") },
        { FileStateWords::inTrash(), QStringLiteral("trash.fill"), Colour::orange, true, true, false,
            QStringLiteral(
                "It is still in the catalog. Put it back from the Trash, or remove it from the catalog.") },
        { FileStateWords::driveNotConnected(QStringLiteral("‹drive name›")),
            QStringLiteral("externaldrive.badge.xmark"), Colour::gray, true, true, false,
            QStringLiteral(
                "Connect the drive, and the item comes back by itself. If its files are now somewhere else, "
                "choose Find ▸ Locate Missing…") },
        { FileStateWords::cloudOnly(), QStringLiteral("cloud.fill"), Colour::blue, false, false, false,
            QStringLiteral("An online-only file (Nextcloud, ownCloud, an rclone mount). Vantorelle never "
                           "downloads it just to show it; opening it in Media View "
                           "downloads that one file.") },
        { QStringLiteral("Selected"), std::nullopt, Colour::clear, true, false, true,
            QStringLiteral(
                "A blue ring shows the item is selected. On an item with a file state it sits just inside "
                "the red border, so you see both.") },
    };
    // The table lives until the program ends, so the reference outlasts the call.
    return table;
}

QString introduction()
{
    // The two literals join without a gap, so the space after “see” must stay.
    return QStringLiteral(
        "Each state has its own symbol and its own words. Hover over an item in the grid to see "
        "them, or select it to read them in the Info pane and the status bar.");
}

QString title()
{
    return QStringLiteral("File Status Legend");
}

} // namespace vt::FileStatusLegend
