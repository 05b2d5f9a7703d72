#pragma once

#include "help/OpenIn.h"

#include <QList>
#include <QStringList>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace vt {

class ImageLibrary;

// The two Open With items of the grid's, the list's and the media view's
// context menus: "Open in <default>" and "Open With" with a submenu of every
// application able to open all the files. Built at once from the cached
// answer, or worked out on the spot when none is cached. Main thread.
namespace OpenInMenu {

// Two actions owned by `parent`; both disabled (and no submenu) when
// `enabled` is false or no application opens the files. The applications are
// looked for in the places given, the run's by default.
QList<QAction*> items(const QStringList& paths, bool enabled, QObject* parent,
    const OpenIn::Places& where = OpenIn::runPlaces());
void addItems(QMenu& menu, const QStringList& paths, bool enabled);

// Opens the files with the application: a beep when every file is on a drive
// known not to answer, an alert naming the application when it fails.
void open(const QStringList& paths, const QString& app, QWidget* window);

// The selected files that can be used now, in the library's order.
QStringList usableSelection(const ImageLibrary& library);

} // namespace OpenInMenu
} // namespace vt
