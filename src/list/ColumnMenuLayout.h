#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vt {

// How the column menu and the sort menus group the list columns: a few common
// fields in short sections at the top, then one submenu per group of related
// fields. Constant tables, built once on first use.
namespace ColumnMenuLayout {

enum class Kind {
    columnMenu, // every column, sortable or not
    sortMenu, // the sort fields, plus the sort-only entries
};

struct Submenu {
    QString title;
    QStringList ids;
    bool operator==(const Submenu& other) const = default;
};

// The layout tables (column identifiers; "label" is the colour-label sort field).
const QList<QStringList>& topLevel();
const QList<Submenu>& submenuDefs();
// Sort-only identifiers inserted right after an identifier of the top sections.
const QHash<QString, QStringList>& sortOnlyAfter();
// Sort-only identifiers put at the head of a submenu, by submenu title.
const QHash<QString, QStringList>& sortOnlyLeading();
// Sort fields that never appear in a sort menu.
const QSet<QString>& neverInSortMenus();

// The menu title of an entry: "Label", else the column's title, else the identifier.
QString entryTitle(const QString& id);

// The top sections of a menu kind, without empty ones.
QList<QStringList> sections(Kind kind);
// The submenus of a menu kind, without empty ones.
QList<Submenu> submenus(Kind kind);

} // namespace ColumnMenuLayout
} // namespace vt
