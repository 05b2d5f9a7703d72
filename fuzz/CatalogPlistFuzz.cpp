// Reads catalog.plist bytes as opening a catalog does: the open check, the
// decoding of the root record and the scan for kept fields. Whatever decodes
// must save (with its kept fields) into a file that opens as current; with
// item ids that are unique (as opening makes them) it decodes to the same record,
// stored ratings beyond the stars included.
#include "catalog/CatalogFormat.h"
#include "catalog/KeptFields.h"

#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

vt::PlistValue normalised(vt::CatalogData data)
{
    data.schemaVersion = vt::CatalogData::kSchemaVersion;
    data.formatVersion = vt::CatalogData::kFormatVersion;
    return data.toPlist();
}

// Kept content follows items by id, so items sharing an id share it.
bool uniqueTileIDs(const vt::CatalogData& data)
{
    QSet<QString> ids;
    for (const vt::CatalogTile& tile : data.tiles.value_or(QList<vt::CatalogTile> {})) {
        if (ids.contains(tile.id))
            return false;
        ids.insert(tile.id);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    vt::CatalogFormat::Opened opened;
    vt::CatalogData data;
    try {
        opened = vt::CatalogFormat::open(input);
        data = vt::CatalogFormat::decode(opened.raw);
    } catch (const vt::CatalogError&) {
        return 0;
    }
    const std::shared_ptr<const vt::KeptFields> kept = vt::KeptFields::find(opened.raw, data);
    try {
        const QByteArray saved = vt::CatalogFormat::encode(data, kept.get());
        const vt::CatalogFormat::Opened again = vt::CatalogFormat::open(saved);
        if (again.opening.kind != vt::CatalogFormat::Opening::Kind::current)
            std::abort();
        const vt::CatalogData decoded = vt::CatalogFormat::decode(again.raw);
        if (uniqueTileIDs(data) && normalised(decoded) != normalised(data))
            std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
