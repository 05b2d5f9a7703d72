/*
 * Converts a list column to and from its stored record; both directions must use the same keys and
 * value types, and the hash covers the same two fields that equality compares.
 */
#include "library/ListColumnSpec.h"

namespace vt {

PlistValue ListColumnSpec::toPlist() const
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("id"), id);
    writer.field(QStringLiteral("width"), width);
    return writer.result();
}

Decoded<ListColumnSpec> ListColumnSpec::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "ListColumnSpec");
    ListColumnSpec spec;
    reader.field(QStringLiteral("id"), spec.id);
    reader.field(QStringLiteral("width"), spec.width);
    return reader.finish(std::move(spec));
}

size_t qHash(const ListColumnSpec& spec, size_t seed)
{
    return qHashMulti(seed, spec.id, spec.width);
}

} // namespace vt
