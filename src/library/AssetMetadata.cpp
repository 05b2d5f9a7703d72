#include "library/AssetMetadata.h"

#include "platform/RecordCompare.h"

namespace vt {

namespace {

// The fields other than extendedMetadata, in declaration order around it.
template <class Visitor> void forEachField(Visitor&& visit, auto&... records)
{
    visit(QStringLiteral("sizeBytes"), records.sizeBytes...);
    visit(QStringLiteral("created"), records.created...);
    visit(QStringLiteral("modified"), records.modified...);
    visit(QStringLiteral("typeDescription"), records.typeDescription...);
    visit(QStringLiteral("pixelWidth"), records.pixelWidth...);
    visit(QStringLiteral("pixelHeight"), records.pixelHeight...);
    visit(QStringLiteral("extendedMetadata"), records.extendedMetadata...);
    visit(QStringLiteral("contentTypeID"), records.contentTypeID...);
    visit(QStringLiteral("xmpPacketBytes"), records.xmpPacketBytes...);
    visit(QStringLiteral("detailsPending"), records.detailsPending...);
    visit(QStringLiteral("createdFraction"), records.createdFraction...);
    visit(QStringLiteral("modifiedFraction"), records.modifiedFraction...);
}

bool fieldEqual(const SharedRecord<ExtendedMetadata>& a, const SharedRecord<ExtendedMetadata>& b)
{
    return a == b;
}

bool fieldEqual(const auto& a, const auto& b)
{
    return RecordCompare::equal(a, b);
}

std::size_t fieldHash(std::size_t seed, const SharedRecord<ExtendedMetadata>& value)
{
    seed = RecordCompare::combine(seed, value ? 1 : 0);
    return value ? RecordCompare::combine(seed, qHash(*value)) : seed;
}

std::size_t fieldHash(std::size_t seed, const auto& value)
{
    return RecordCompare::hash(seed, value);
}

} // namespace

bool AssetMetadata::operator==(const AssetMetadata& other) const
{
    bool same = true;
    forEachField(
        [&](const QString&, const auto& a, const auto& b) { same = same && fieldEqual(a, b); }, *this, other);
    return same;
}

std::size_t qHash(const AssetMetadata& record, std::size_t seed)
{
    forEachField([&](const QString&, const auto& value) { seed = fieldHash(seed, value); }, record);
    return seed;
}

PlistValue AssetMetadata::toPlist() const
{
    Coding::RecordWriter writer;
    forEachField(
        [&](const QString& key, const auto& value) {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, SharedRecord<ExtendedMetadata>>) {
                if (value)
                    writer.field(key, *value);
            } else {
                writer.field(key, value);
            }
        },
        *this);
    return writer.result();
}

Decoded<AssetMetadata> AssetMetadata::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "AssetMetadata");
    AssetMetadata record;
    forEachField(
        [&](const QString& key, auto& value) {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, SharedRecord<ExtendedMetadata>>) {
                std::optional<ExtendedMetadata> extended;
                reader.field(key, extended);
                if (extended)
                    value = std::move(*extended);
            } else {
                reader.field(key, value);
            }
        },
        record);
    return reader.finish(std::move(record));
}

} // namespace vt
