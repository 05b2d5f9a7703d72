#include "list/ListRules.h"
#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using ListRules::CellTarget;

TEST(ListRulesTest, SizesByListSize)
{
    EXPECT_EQ(ListRules::thumbColumnWidth(ListSize::small), 44);
    EXPECT_EQ(ListRules::thumbColumnWidth(ListSize::large), 140);
    EXPECT_EQ(ListRules::initialRowHeight(ListSize::medium), 68);
    EXPECT_EQ(ListRules::thumbDisplaySize(ListSize::medium, 0.75), QSizeF(64, 48));
    EXPECT_EQ(ListRules::thumbDisplaySize(ListSize::medium, 4.0 / 3.0), QSizeF(48, 64));
    EXPECT_EQ(ListRules::thumbDisplaySize(ListSize::medium, std::nullopt), QSizeF(64, 64));
}

TEST(ListRulesTest, RowHeightsByShape)
{
    struct Case {
        ListSize size;
        std::optional<double> aspect; // shown height over width
        double fontSize;
        double height;
    };
    const Case cases[] = {
        { ListSize::large, 0.75, 13, 100 }, // 4000 x 3000
        { ListSize::large, 4.0 / 3.0, 13, 132 }, // 3000 x 4000
        { ListSize::large, 1, 13, 132 },
        { ListSize::large, std::nullopt, 13, 132 },
        { ListSize::large, 0.125, 13, 27 }, // a panorama keeps room for a line
        { ListSize::medium, 0.75, 13, 52 },
        { ListSize::medium, 2, 13, 68 },
        { ListSize::medium, 0.25, 30, 27 }, // the font counts in a small list only
        { ListSize::small, 0.75, 13, 28 },
        { ListSize::small, std::nullopt, 13, 36 },
        { ListSize::small, 0.25, 13, 25 },
        { ListSize::small, 0.25, 20, 32 },
        { ListSize::small, 1.5, 30, 42 },
        { ListSize::large, 0.0, 13, 132 }, // no shape at all
        { ListSize::large, -1.0, 13, 132 },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ListRules::rowHeight(c.size, c.aspect, c.fontSize), c.height)
            << int(c.size) << " " << c.aspect.value_or(-99) << " " << c.fontSize;
    }
}

TEST(ListRulesTest, EditableColumns)
{
    EXPECT_EQ(ListRules::editableFieldByColumnID().size(), 28);
    for (auto it = ListRules::editableFieldByColumnID().cbegin();
         it != ListRules::editableFieldByColumnID().cend(); ++it)
        EXPECT_EQ(MetaFields::rawValue(it.value()), it.key());
    EXPECT_TRUE(ListRules::isEditable(QStringLiteral("name")));
    for (const char* id : { "caption", "rating", "keywords", "people", "contact", "size" })
        EXPECT_FALSE(ListRules::isEditable(QString::fromLatin1(id))) << id;
}

TEST(ListRulesTest, WhatAnEditCommits)
{
    // Nothing typed: nothing committed, also for an empty cell.
    EXPECT_FALSE(ListRules::commitFor(MetaField::title, QString(), QString()));
    EXPECT_FALSE(
        ListRules::commitFor(MetaField::title, QStringLiteral("Harbour"), QStringLiteral("Harbour")));
    // An emptied cell clears the field.
    const auto cleared = ListRules::commitFor(MetaField::title, QStringLiteral("Harbour"), QString());
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->value.has_value());
    const auto typed = ListRules::commitFor(MetaField::title, QString(), QStringLiteral("Pier"));
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->value, QStringLiteral("Pier"));
    // An ISO code must have three letters after filtering.
    EXPECT_FALSE(
        ListRules::commitFor(MetaField::isoCountryCode, QStringLiteral("NOR"), QStringLiteral("US")));
    const auto code = ListRules::commitFor(MetaField::isoCountryCode, QString(), QStringLiteral("us1a"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->value, QStringLiteral("USA"));
    const auto emptied = ListRules::commitFor(MetaField::isoCountryCode, QStringLiteral("NOR"), QString());
    ASSERT_TRUE(emptied);
    EXPECT_FALSE(emptied->value.has_value());
}

TEST(ListRulesTest, TabChain)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QList<QUuid> rows { a, b };
    const QStringList columns { "thumb", "name", "size", "title", "city" };
    const struct {
        QStringList columns;
        QUuid from;
        const char* column;
        bool forward;
        std::optional<CellTarget> next;
    } cases[] = {
        { columns, a, "title", true, CellTarget { a, "city" } },
        { columns, a, "city", false, CellTarget { a, "title" } },
        // Past the row's last text cell: the next row's first, never its file name.
        { columns, a, "city", true, CellTarget { b, "title" } },
        { columns, b, "title", false, CellTarget { a, "city" } },
        { columns, a, "title", false, std::nullopt }, { columns, b, "city", true, std::nullopt },
        // Leaving a file name goes on to the text cells, in either direction.
        { columns, a, "name", true, CellTarget { a, "title" } },
        { columns, b, "name", false, CellTarget { a, "city" } }, { columns, a, "name", false, std::nullopt },
        // A file name between text cells is stepped over.
        { { "thumb", "title", "name", "city" }, a, "title", true, CellTarget { a, "city" } },
        { { "thumb", "title", "name", "city" }, a, "city", false, CellTarget { a, "title" } },
        // Only the file name editable: Tab ends the edit.
        { { "thumb", "name", "size" }, a, "name", true, std::nullopt },
        { { "thumb", "name", "size" }, b, "name", false, std::nullopt },
        { columns, a, "size", true, std::nullopt }, // not an editable column
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            ListRules::nextEditTarget(c.columns, rows, c.from, QString::fromLatin1(c.column), c.forward),
            c.next)
            << c.columns.join(u',').toStdString() << " " << c.column << (c.forward ? " forward" : " back");
}

TEST(ListRulesTest, RowsRedrawnWhenTheirDetailsArriveLater)
{
    const ImageAsset first = test::picture("a.jpg");
    const ImageAsset second = test::picture("b.jpg");
    const QList<ImageAsset> before { first, second };
    EXPECT_TRUE(ListRules::changedRows(before, before).isEmpty());

    // Same url, label and content version: only the details changed.
    ImageAsset detailed = second;
    detailed.updateMetadata([](std::optional<AssetMetadata>& m) { m->pixelWidth = 10; });
    EXPECT_EQ(ListRules::changedRows(before, { first, detailed }), QSet<QUuid> { second.id() });

    ImageAsset labelled = first;
    labelled.setLabel(LabelColor::red);
    EXPECT_EQ(ListRules::changedRows(before, { labelled, second }), QSet<QUuid> { first.id() });

    ImageAsset replaced = first;
    replaced.raiseContentVersion();
    EXPECT_EQ(ListRules::changedRows(before, { replaced, second }), QSet<QUuid> { first.id() });

    EXPECT_TRUE(ListRules::sameRows(before, { labelled, detailed }));
    EXPECT_FALSE(ListRules::sameRows(before, { second, first }));
    EXPECT_FALSE(ListRules::sameRows(before, { first }));
}

// The file-state inputs of a library, each value with a revision of its own.
ListRules::FileStateInputs inputs(const QSet<QUuid>& changed, const QSet<QUuid>& missing,
    const QHash<QUuid, FileNote>& notes, quint64 changedRevision = 0, quint64 missingRevision = 0,
    quint64 notesRevision = 0)
{
    return { changed, missing, notes, changedRevision, missingRevision, notesRevision };
}

// The rows told again are those whose rank differs, whichever value moved:
// the same ids a table of every rank before and after gives.
TEST(ListRulesTest, ChangedRanks)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const FileNote offline = FileNote::offline(QStringLiteral("Archive"));
    const auto base = inputs({ a }, { a, b }, { { c, FileNote::inTrash() } });
    const struct {
        const char* what;
        ListRules::FileStateInputs after;
        QSet<QUuid> changed;
    } cases[] = {
        // Missing under replaced: the rank stays replaced.
        { "a no longer missing", inputs({ a }, { b }, { { c, FileNote::inTrash() } }, 0, 1, 0), {} },
        { "a no longer replaced", inputs({}, { a, b }, { { c, FileNote::inTrash() } }, 1, 0, 0), { a } },
        { "b found, c missing", inputs({ a }, { a, c }, { { c, FileNote::inTrash() } }, 0, 1, 0), { b, c } },
        { "c offline instead of in the Trash", inputs({ a }, { a, b }, { { c, offline } }, 0, 0, 1), { c } },
        // Another drive name is the same rank.
        { "a note under missing",
            inputs({ a }, { a, b }, { { c, FileNote::inTrash() }, { b, offline } }, 0, 0, 1), {} },
        { "every value moved, to the same", inputs({ a }, { a, b }, { { c, FileNote::inTrash() } }, 1, 1, 1),
            {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListRules::changedRanks(base, c.after, 1'000), std::optional<QSet<QUuid>>(c.changed))
            << c.what;
}

// A value whose revision stayed is not walked, however large: one note more
// beside a million missing files walks the notes only.
TEST(ListRulesTest, ChangedRanksWalkOnlyTheValuesThatMoved)
{
    QSet<QUuid> missing;
    for (int i = 0; i < 50'000; ++i)
        missing.insert(QUuid::createUuid());
    const QUuid noted = QUuid::createUuid();
    const auto before = inputs({}, missing, {}, 3, 7, 1);
    const auto after = inputs({}, missing, { { noted, FileNote::inTrash() } }, 3, 7, 2);
    qsizetype visited = 0;
    EXPECT_EQ(
        ListRules::changedRanks(before, after, 50'001, &visited), std::optional<QSet<QUuid>>({ noted }));
    EXPECT_EQ(visited, 1);
    // Nothing moved: nothing walked.
    visited = 0;
    EXPECT_EQ(
        ListRules::changedRanks(after, after, 50'001, &visited), std::optional<QSet<QUuid>>(QSet<QUuid> {}));
    EXPECT_EQ(visited, 0);
}

TEST(ListRulesTest, ManyChangedRowsAreToldAtOnceAndValuesOfFarApartSizesAreMany)
{
    const struct {
        qsizetype changed;
        qsizetype rows;
        bool many;
    } rowCases[] = {
        { 63, 100, false }, // too few to matter
        { 64, 100, true },
        { 64, 512, false }, // an eighth exactly is not past it
        { 65, 512, true },
        { 100'000, 100'000, true },
        { 0, 0, false },
    };
    for (const auto& c : rowCases)
        EXPECT_EQ(ListRules::manyRows(c.changed, c.rows), c.many) << c.changed << " of " << c.rows;

    auto ids = [](int count) {
        QSet<QUuid> set;
        for (int i = 0; i < count; ++i)
            set.insert(QUuid::createUuid());
        return set;
    };
    // Every file turning missing at once, and back: many, without a walk.
    const QSet<QUuid> all = ids(1'000);
    qsizetype visited = 0;
    EXPECT_EQ(ListRules::changedRanks(inputs({}, {}, {}), inputs({}, all, {}, 0, 1, 0), 1'000, &visited),
        std::nullopt);
    EXPECT_EQ(ListRules::changedRanks(inputs({}, all, {}), inputs({}, {}, {}, 0, 1, 0), 1'000, &visited),
        std::nullopt);
    EXPECT_EQ(visited, 0);
    // Sizes that stay close say nothing: the ids are looked at one by one.
    const std::optional<QSet<QUuid>> close
        = ListRules::changedRanks(inputs({}, ids(10), {}), inputs({}, ids(70), {}, 0, 1, 0), 1'000);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->size(), 80);
    // A value that did not move says nothing either, whatever its size.
    EXPECT_TRUE(ListRules::changedRanks(inputs({}, {}, {}), inputs({}, all, {}), 1'000));
}

TEST(ListRulesTest, RowSteps)
{
    EXPECT_EQ(ListRules::clampedRow(0, -1, 5), 0);
    EXPECT_EQ(ListRules::clampedRow(4, 1, 5), 4);
    EXPECT_EQ(ListRules::closedRange(3, 1), (QList<int> { 1, 2, 3 }));
}

} // namespace
} // namespace vt
