/*
 * Builds small selections and checks when LocationShownRefusal::showRefusalNote() answers true.
 * Each table row sets up the items, their pending fields and the refused IDs in a new library,
 * then compares the answer with the expected one.
 */
#include "infopane/LocationShownRefusal.h"

#include "infopane/SelectedItems.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

struct RefusalCase {
    const char* name;
    int selected; // how many items are selected, each set up alike
    bool withMetadata;
    bool unsafe; // the file's own Location Shown cannot be rewritten
    bool refused; // the item is among the refused ones
    // Put into the pending set of each selected item, as its only entry. With caption here, an
    // unsafe file and a refusal together still give no note.
    MetaField pending;
    bool shows;
};

TEST(LocationShownRefusalTest, OnlyOnePendingItemThatCannotBeWrittenShowsTheNote)
{
    const RefusalCase cases[] = {
        { "unsafe file", 1, true, true, false, MetaField::locationShown, true },
        { "refused item", 1, true, false, true, MetaField::locationShown, true },
        { "refused item without metadata", 1, false, false, true, MetaField::locationShown, true },
        { "no metadata, not refused", 1, false, false, false, MetaField::locationShown, false },
        { "safe and not refused", 1, true, false, false, MetaField::locationShown, false },
        { "another field pending", 1, true, true, true, MetaField::caption, false },
        { "several items, all refused", 2, true, true, true, MetaField::locationShown, false },
        { "nothing selected", 0, true, true, true, MetaField::locationShown, false },
    };
    for (const RefusalCase& c : cases) {
        ImageLibrary library;
        QList<ImageAsset> items;
        ImageLibrary::IDMap<MetaFieldSet> pending;
        ImageLibrary::IDSet refused;
        // With selected at 0 this loop adds nothing, so the pending map and the refused set stay
        // empty whatever the row's flags say.
        for (int i = 0; i < c.selected; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            // An item from unread() never gets the unsafe flag, so for rows without metadata only
            // the refused set can bring the note up.
            ImageAsset item = c.withMetadata
                ? test::picture(name, [&](ExtendedMetadata& ext) { ext.setLocationShownUnsafe(c.unsafe); })
                : test::unread(name);
            pending.insert(item.id(), { c.pending });
            if (c.refused)
                refused.insert(item.id());
            items.append(item);
        }
        library.pendingEmbedFields.set(pending);
        library.locationShownRefusedIDs.set(refused);
        EXPECT_EQ(LocationShownRefusal::showRefusalNote(SelectedItems(items), library), c.shows) << c.name;
    }
}

} // namespace
} // namespace vt
