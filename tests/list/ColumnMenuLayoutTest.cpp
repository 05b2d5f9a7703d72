/*
 * Checks the tables behind two menus, one for choosing list columns and one for sorting, against
 * the column definitions and the sort fields. The column menu shows the tables as they are, while
 * the sort menu is derived from them by dropping what cannot be sorted and adding the label. Fixed
 * totals and comparisons in both directions make an entry that is added, lost or repeated in one
 * table fail here until the others agree.
 */
#include "list/ColumnMenuLayout.h"

#include "library/SortField.h"
#include "list/MetaColumns.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using CML = ColumnMenuLayout::Kind;

QStringList ids(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

// Counts an id across the top-level sections and the submenus of one menu, so a result above one
// can be right.
int occurrences(CML kind, const QString& id)
{
    int count = 0;
    for (const QStringList& section : ColumnMenuLayout::sections(kind))
        count += int(section.count(id));
    for (const auto& submenu : ColumnMenuLayout::submenus(kind))
        count += int(submenu.ids.count(id));
    return count;
}

TEST(ColumnMenuLayoutTest, EveryColumnInOneSubmenuDurationInTwo)
{
    QHash<QString, int> seen;
    for (const auto& submenu : ColumnMenuLayout::submenuDefs()) {
        for (const QString& id : submenu.ids) {
            EXPECT_TRUE(MetaColumns::byID().contains(id)) << id.toStdString();
            ++seen[id];
        }
    }
    // Distinct ids: duration sits in two submenus, which is why the nested entries further down
    // add up to 107.
    EXPECT_EQ(seen.size(), 106);
    // An id found in no submenu yields 0 here and fails, so a new column has to be given a place
    // in the menu.
    for (const MetaColumns::Def& def : MetaColumns::all())
        EXPECT_EQ(seen.value(def.id), def.id == QLatin1String("duration") ? 2 : 1) << def.id.toStdString();
}

TEST(ColumnMenuLayoutTest, ColumnMenuIsTheTablesUnchanged)
{
    EXPECT_EQ(ColumnMenuLayout::sections(CML::columnMenu), ColumnMenuLayout::topLevel());
    EXPECT_EQ(ColumnMenuLayout::submenus(CML::columnMenu), ColumnMenuLayout::submenuDefs());
    int top = 0;
    for (const QStringList& section : ColumnMenuLayout::sections(CML::columnMenu))
        top += int(section.size());
    int nested = 0;
    for (const auto& submenu : ColumnMenuLayout::submenus(CML::columnMenu))
        nested += int(submenu.ids.size());
    EXPECT_EQ(top, 15);
    EXPECT_EQ(nested, 107);
    // The label is no list column; only the sort menu offers it.
    EXPECT_EQ(occurrences(CML::columnMenu, QStringLiteral("label")), 0);
}

TEST(ColumnMenuLayoutTest, SortMenuSections)
{
    const QList<QStringList> expected {
        ids({ "name", "type", "size", "dimensions", "duration" }),
        ids({ "captureDate", "dateModified" }),
        ids({ "rating", "label", "title", "caption", "keywords", "people" }),
        ids({ "city", "stateProvince", "country" }),
    };
    EXPECT_EQ(ColumnMenuLayout::sections(CML::sortMenu), expected);
}

TEST(ColumnMenuLayoutTest, SortMenuSubmenus)
{
    const QList<ColumnMenuLayout::Submenu> sorts = ColumnMenuLayout::submenus(CML::sortMenu);
    const QList<ColumnMenuLayout::Submenu>& defs = ColumnMenuLayout::submenuDefs();
    // Stops the test on a wrong count, before the loop indexes the list.
    ASSERT_EQ(sorts.size(), 9);
    const QSet<QString> unsortable { "locationOffset", "thisMacOffset", "pages", "compression",
        "thumbnailSize", "metadataSize", "annotationsSize" };
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(sorts[i].title, defs[i].title);
        // Label leads the Description submenu. The other ids keep their table order, with the
        // unsortable ones left out.
        QStringList expected
            = defs[i].title == QLatin1String("Description") ? ids({ "label" }) : QStringList();
        for (const QString& id : defs[i].ids) {
            if (!unsortable.contains(id))
                expected.append(id);
        }
        EXPECT_EQ(sorts[i].ids, expected) << defs[i].title.toStdString();
    }
    // Fixes Description as the second submenu, which the loop does not, since it only compares
    // titles with the table.
    EXPECT_EQ(sorts[1].ids.first(), QStringLiteral("label"));
    for (const QString& id : unsortable) {
        EXPECT_EQ(occurrences(CML::sortMenu, id), 0) << id.toStdString();
        EXPECT_EQ(occurrences(CML::columnMenu, id), 1) << id.toStdString();
    }
    // One entry at the top level and one in each of two submenus.
    EXPECT_EQ(occurrences(CML::sortMenu, QStringLiteral("duration")), 3);
    EXPECT_EQ(occurrences(CML::columnMenu, QStringLiteral("duration")), 3);
    // captureTime is a sort field without a column, and the sort menu does not offer it.
    EXPECT_EQ(occurrences(CML::sortMenu, QStringLiteral("captureTime")), 0);
}

TEST(ColumnMenuLayoutTest, EntryTitles)
{
    EXPECT_EQ(ColumnMenuLayout::entryTitle(QStringLiteral("label")), QStringLiteral("Label"));
    EXPECT_EQ(ColumnMenuLayout::entryTitle(QStringLiteral("caption")), QStringLiteral("Description"));
    EXPECT_EQ(ColumnMenuLayout::entryTitle(QStringLiteral("dimensions")), QStringLiteral("Total Pixels"));
    // An id without a title of its own comes back unchanged.
    EXPECT_EQ(ColumnMenuLayout::entryTitle(QStringLiteral("captureTime")), QStringLiteral("captureTime"));
}

// Which headers sort follows from the library's sort fields.
TEST(ColumnMenuLayoutTest, HeadersSortByTheFieldOfTheirIdentifier)
{
    const QSet<QString> neverSort { "compression", "pages", "thumbnailSize", "metadataSize",
        "annotationsSize", "locationOffset", "thisMacOffset" };
    int sorting = 0;
    for (const MetaColumns::Def& def : MetaColumns::all()) {
        // A column sorts by its route id if it has one, otherwise by its own id. That id must name
        // a sort field, and the column must not be marked as never sorting.
        const bool sorts
            = SortFields::fromRawValue(def.sortRouteID.value_or(def.id)).has_value() && !def.neverSorts;
        EXPECT_EQ(sorts, !neverSort.contains(def.id)) << def.id.toStdString();
        sorting += sorts ? 1 : 0;
    }
    // The 106 columns less the seven that never sort.
    EXPECT_EQ(sorting, 99);
    // The reverse check: a sort field's raw value is also a column id, apart from the three named
    // here.
    for (const SortField field : SortFields::allCases()) {
        const QString raw = SortFields::rawValue(field);
        const bool hasColumn = MetaColumns::byID().contains(raw);
        EXPECT_EQ(hasColumn,
            raw != QLatin1String("label") && raw != QLatin1String("captureTime")
                && raw != QLatin1String("captureSubseconds"))
            << raw.toStdString();
    }
}

} // namespace
} // namespace vt
