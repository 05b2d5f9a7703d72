#include "infopane/InfoPaneListTexts.h"
#include "infopane/InfoPaneColumns.h"
#include "infopane/InfoPaneModel.h"
#include "library/ImageLibrary.h"
#include "library/LibraryFixtures.h"
#include "list/MetaColumns.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

// The pane and the list show one text per column: the list's texts serve the
// pane, and the facts only the pane works out fill the list's columns.
TEST(InfoPaneListTextsTest, ThePaneAndTheListShareTheirColumnTexts)
{
    ImageLibrary library;
    ImageAsset item
        = test::readItem(QStringLiteral("/photos/a.jpg"), MediaKind::image, [](ExtendedMetadata& e) {
              e.setMake(QStringLiteral("Northwind"));
              e.setTitle(QStringLiteral("Harbour at dawn"));
          });
    library.assets.set({ item });
    const ImageAsset& held = library.assets->first();

    // Without the pane's facts the list has no text of its own for the metadata size.
    EXPECT_EQ(MetaColumns::displayString(MetaColumns::ColumnKey::metadataSize, held, &library), QString());

    const InfoPaneColumns::Source& texts = InfoPaneColumns::listTexts();
    const std::optional<QString> size = InfoPaneModel::metadataSize(held, library);
    ASSERT_TRUE(size);
    EXPECT_EQ(MetaColumns::displayString(
                  MetaColumns::ColumnKey::metadataSize, held, &library, InfoPaneColumns::paneFacts()),
        *size);
    EXPECT_EQ(texts.text(QStringLiteral("metadataSize"), held, library), *size);

    // The pane reads the list's text of a column, and its raw key.
    for (const MetaColumns::ColumnKey key : { MetaColumns::ColumnKey::size, MetaColumns::ColumnKey::name }) {
        const QString column = MetaColumns::rawValue(key);
        EXPECT_EQ(texts.text(column, held, library), MetaColumns::displayString(key, held, &library))
            << column.toStdString();
    }
    const auto sizeKey = InfoPaneColumns::rawKey(texts, QStringLiteral("size"));
    ASSERT_TRUE(sizeKey);
    EXPECT_EQ((*sizeKey)(held), InfoPaneColumns::RawKey(qint64(10)));
}

} // namespace
} // namespace vt
