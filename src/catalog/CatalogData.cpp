/*
 * One list of keys serves both directions of the root record: toPlist() runs it with a writer and
 * fromPlist() with a reader, so the two cannot drift apart. The reader fills a default-built
 * record, and its finish() decides between that record and an error. The encoder's root() keeps
 * its own copy of the same keys in the same order, so a key added here has to be added there as
 * well.
 */
#include "catalog/CatalogData.h"

namespace vt {

namespace {

// Every key in declaration order; `fields` is a writer or a reader.
template <class Fields, class Data> void visitFields(Fields& fields, Data& data)
{
    // Data is const CatalogData when writing and plain CatalogData when reading, which lets a
    // reader assign through the very lines a writer reads from.
    fields.field(QStringLiteral("schemaVersion"), data.schemaVersion);
    fields.field(QStringLiteral("accessRoots"), data.accessRoots);
    fields.field(QStringLiteral("tiles"), data.tiles);
    fields.field(QStringLiteral("sortFieldRaw"), data.sortFieldRaw);
    fields.field(QStringLiteral("sortAscending"), data.sortAscending);
    fields.field(QStringLiteral("lastSortFieldRaw"), data.lastSortFieldRaw);
    fields.field(QStringLiteral("lastSortAscending"), data.lastSortAscending);
    fields.field(QStringLiteral("viewModeRaw"), data.viewModeRaw);
    fields.field(QStringLiteral("windowFrame"), data.windowFrame);
    fields.field(QStringLiteral("windowDisplayUUID"), data.windowDisplayUUID);
    fields.field(QStringLiteral("windowDisplayFrame"), data.windowDisplayFrame);
    fields.field(QStringLiteral("thumbnailSize"), data.thumbnailSize);
    fields.field(QStringLiteral("listSizeRaw"), data.listSizeRaw);
    fields.field(QStringLiteral("listColumns"), data.listColumns);
    fields.field(QStringLiteral("infoPaneWidth"), data.infoPaneWidth);
    fields.field(QStringLiteral("infoPaneTabOffset"), data.infoPaneTabOffset);
    fields.field(QStringLiteral("infoPaneExpandedSections"), data.infoPaneExpandedSections);
    fields.field(QStringLiteral("catalogID"), data.catalogID);
    fields.field(QStringLiteral("tileDetails"), data.tileDetails);
    fields.field(QStringLiteral("tileTextSizeRaw"), data.tileTextSizeRaw);
    fields.field(QStringLiteral("skippedFiles"), data.skippedFiles);
    fields.field(QStringLiteral("skippedAlertOff"), data.skippedAlertOff);
    fields.field(QStringLiteral("unreadAlertOffAt"), data.unreadAlertOffAt);
    fields.field(QStringLiteral("leftOutFiles"), data.leftOutFiles);
    fields.field(QStringLiteral("hiddenLabelClasses"), data.hiddenLabelClasses);
    fields.field(QStringLiteral("unfinishedAdd"), data.unfinishedAdd);
    fields.field(QStringLiteral("formatVersion"), data.formatVersion);
}

} // namespace

PlistValue CatalogData::toPlist() const
{
    Coding::RecordWriter writer;
    visitFields(writer, *this);
    return writer.result();
}

Decoded<CatalogData> CatalogData::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "CatalogData");
    // The members start from the defaults in the declaration, so an optional that is not assigned
    // stays unset.
    CatalogData data;
    visitFields(reader, data);
    // Called after the last field, since the verdict covers the whole record.
    return reader.finish(std::move(data));
}

} // namespace vt
