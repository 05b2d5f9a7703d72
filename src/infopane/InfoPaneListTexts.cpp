/*
 * Adapts the list's column texts and raw keys to the pane's Source, so pane and list take their
 * values from the same MetaColumns code. paneFacts supplies the callbacks for the facts
 * MetaColumns does not work out, made binds them into two lambdas, and listTexts hands out the
 * single Source built that way.
 */
#include "infopane/InfoPaneListTexts.h"

#include "infopane/InfoPaneColumns.h"
#include "infopane/InfoPaneModel.h"
#include "infopane/InfoPanePages.h"
#include "list/MetaColumns.h"

namespace vt::InfoPaneColumns {

MetaColumns::TextServices paneFacts()
{
    MetaColumns::TextServices facts;
    facts.pages = &InfoPaneModel::pages;
    facts.thumbnailSize = &InfoPaneModel::thumbnailSize;
    facts.metadataSize = &InfoPaneModel::metadataSize;
    return facts;
}

namespace {

Source made()
{
    Source columns;
    columns.text = [facts = paneFacts()](
                       const QString& columnKey, const ImageAsset& item, const ImageLibrary& library) {
        const std::optional<MetaColumns::ColumnKey> key = MetaColumns::columnKey(columnKey);
        // A key MetaColumns does not know still gets a text, from fallbackText.
        return key ? MetaColumns::displayString(*key, item, &library, facts)
                   : fallbackText(columnKey, item, library);
    };
    columns.rawKey = [](const QString& columnKey) -> std::optional<std::function<RawKey(const ImageAsset&)>> {
        const std::optional<MetaColumns::RawKeyOf> listKey = MetaColumns::rawKey(columnKey);
        if (!listKey)
            return std::nullopt;
        // The two RawKey types differ, so the value is moved across by type; whatever is neither
        // number nor text becomes an empty key.
        return [keyOf = *listKey](const ImageAsset& item) -> RawKey {
            const MetaColumns::RawKey key = keyOf(item);
            if (const qint64* number = std::get_if<qint64>(&key.value))
                return *number;
            if (const QString* text = std::get_if<QString>(&key.value))
                return *text;
            return std::monostate {};
        };
    };
    return columns;
}

} // namespace

const Source& listTexts()
{
    // Built on the first call; the reference stays valid afterwards.
    static const Source texts = made();
    return texts;
}

} // namespace vt::InfoPaneColumns
