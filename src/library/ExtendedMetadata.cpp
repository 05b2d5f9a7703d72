#include "library/ExtendedMetadata.h"

#include "library/RecordCompare.h"

#include <QHash>

namespace vt {

static_assert(ExtendedMetadata::fieldCount == 116);

std::optional<ExtendedField> ExtendedMetadata::fieldNamed(QStringView key)
{
    static const QHash<QString, ExtendedField> fields = [] {
        QHash<QString, ExtendedField> table;
#define VT_NAME_FIELD(type, name) table.insert(QStringLiteral(#name), ExtendedField::name);
        VT_EXTENDED_METADATA_FIELDS(VT_NAME_FIELD)
#undef VT_NAME_FIELD
        return table;
    }();
    const auto found = fields.constFind(key.toString());
    if (found == fields.cend())
        return std::nullopt;
    return *found;
}

const char* ExtendedMetadata::keyOf(ExtendedField field)
{
    const char* key = "";
    withField(field, [&](auto f) { key = ExtendedFieldInfo<decltype(f)::value>::key; });
    return key;
}

bool ExtendedMetadata::operator==(const ExtendedMetadata& other) const
{
#define VT_EQUAL_FIELD(type, name)                                                                           \
    if (!RecordCompare::equal(name, other.name))                                                             \
        return false;
    VT_EXTENDED_METADATA_FIELDS(VT_EQUAL_FIELD)
#undef VT_EQUAL_FIELD
    return true;
}

std::size_t qHash(const ExtendedMetadata& record, std::size_t seed)
{
#define VT_HASH_FIELD(type, name) seed = RecordCompare::hash(seed, record.name);
    VT_EXTENDED_METADATA_FIELDS(VT_HASH_FIELD)
#undef VT_HASH_FIELD
    return seed;
}

PlistValue ExtendedMetadata::toPlist() const
{
    Coding::RecordWriter writer;
#define VT_WRITE_FIELD(type, name) writer.field(QStringLiteral(#name), name);
    VT_EXTENDED_METADATA_FIELDS(VT_WRITE_FIELD)
#undef VT_WRITE_FIELD
    return writer.result();
}

Decoded<ExtendedMetadata> ExtendedMetadata::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "ExtendedMetadata");
    ExtendedMetadata record;
#define VT_READ_FIELD(type, name) reader.field(QStringLiteral(#name), record.name);
    VT_EXTENDED_METADATA_FIELDS(VT_READ_FIELD)
#undef VT_READ_FIELD
    return reader.finish(std::move(record));
}

} // namespace vt
