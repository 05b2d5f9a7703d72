#include "adding/UnfinishedAdd.h"

namespace vt {

namespace {

// Bytes are not among the shared coding's value types.
std::optional<QString> decodeBytes(const PlistValue& stored, std::optional<QByteArray>& out)
{
    if (!stored.isValid())
        return std::nullopt;
    if (!stored.isData())
        return Coding::wrongType("data", stored);
    out = stored.toData();
    return std::nullopt;
}

} // namespace

PlistValue UnfinishedAdd::Source::toPlist() const
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("path"), path);
    writer.field(QStringLiteral("isFolder"), isFolder);
    writer.field(QStringLiteral("done"), done);
    PlistValue::Dictionary dictionary = writer.result().toDictionary();
    if (bookmark)
        dictionary.insert(QStringLiteral("bookmark"), *bookmark);
    return dictionary;
}

Decoded<UnfinishedAdd::Source> UnfinishedAdd::Source::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "UnfinishedAdd.Source");
    Source source;
    reader.field(QStringLiteral("path"), source.path);
    reader.field(QStringLiteral("isFolder"), source.isFolder);
    reader.field(QStringLiteral("done"), source.done);
    Decoded<Source> decoded = reader.finish(std::move(source));
    if (!decoded)
        return decoded;
    Source result = std::move(decoded).value();
    if (auto why = decodeBytes(stored.value(QStringLiteral("bookmark")), result.bookmark))
        return DecodeError { QStringLiteral("UnfinishedAdd.Source: bookmark: %1").arg(*why) };
    return result;
}

std::optional<UnfinishedAdd> UnfinishedAdd::afterSave() const
{
    UnfinishedAdd left = *this;
    left.sources.removeIf([](const Source& source) { return source.done.value_or(false); });
    if (left.sources.isEmpty())
        return std::nullopt;
    return left;
}

PlistValue UnfinishedAdd::toPlist() const
{
    Coding::RecordWriter writer;
    writer.field(QStringLiteral("sources"), sources);
    writer.field(QStringLiteral("added"), added);
    writer.field(QStringLiteral("total"), total);
    writer.field(QStringLiteral("started"), started);
    writer.field(QStringLiteral("updated"), updated);
    return writer.result();
}

Decoded<UnfinishedAdd> UnfinishedAdd::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "UnfinishedAdd");
    UnfinishedAdd record;
    reader.field(QStringLiteral("sources"), record.sources);
    reader.field(QStringLiteral("added"), record.added);
    reader.field(QStringLiteral("total"), record.total);
    reader.field(QStringLiteral("started"), record.started);
    reader.field(QStringLiteral("updated"), record.updated);
    return reader.finish(std::move(record));
}

} // namespace vt
