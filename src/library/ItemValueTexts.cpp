/*
 * Turns the recorded facts of an item into display texts, with an empty optional wherever there is
 * nothing to show. The functions that take an item fetch its values and pass them to helpers that
 * work on plain values, so the wording rules can be used without an item. Two caches save repeated
 * work: extensions by content type, one table per thread, and compression texts by item id, a
 * single unlocked table that ties its function to the main thread.
 */
#include "library/ItemValueTexts.h"

#include "filestate/FileFacts.h"
#include "library/CameraCodes.h"
#include "library/ImageAsset.h"
#include "library/ValueWords.h"
#include "platform/UniformType.h"

#include <QHash>
#include <QUuid>

#include <cmath>
#include <limits>

namespace vt::ItemValueTexts {
namespace {

// The getter and the wording function come in as pointers, so all code texts treat absent data
// alike. The optional is tested and not the number, so a recorded code of 0 still gets its text.
std::optional<QString> codeText(
    const ImageAsset& item, std::optional<qint64> (ExtendedMetadata::*field)() const, QString (*text)(qint64))
{
    const ExtendedMetadata* extended = item.extendedMetadata();
    const std::optional<qint64> code = extended ? (extended->*field)() : std::nullopt;
    if (!code)
        return std::nullopt;
    return text(*code);
}

// The type database's answer, kept per thread: the rows of a selection ask for
// every item, and the database serves every thread under one lock.
std::optional<QString> preferredExtension(const QString& contentTypeID)
{
    // The stored value is itself optional, so a type without a preferred extension is remembered
    // too and not asked for again.
    thread_local QHash<QString, std::optional<QString>> known;
    const auto found = known.constFind(contentTypeID);
    if (found != known.constEnd())
        return *found;
    return *known.insert(contentTypeID, UniformType::preferredExtension(contentTypeID));
}

} // namespace

std::optional<QString> formatName(const std::optional<QString>& contentTypeID, const QString& fileExtension)
{
    std::optional<QString> name;
    if (contentTypeID)
        name = preferredExtension(*contentTypeID);
    // The content type wins over the file's own extension: a type that gives "jpeg" reads as JPEG
    // even for a file ending in "png". The own extension counts only when there is no type or the
    // type has no preferred extension.
    const QString upper = name.value_or(fileExtension).toUpper();
    if (upper.isEmpty())
        return std::nullopt;
    if (upper == QLatin1String("JPG") || upper == QLatin1String("JPEG") || upper == QLatin1String("JPE"))
        return QStringLiteral("JPEG");
    if (upper == QLatin1String("HEIC") || upper == QLatin1String("HEIF"))
        return QStringLiteral("HEIC");
    if (upper == QLatin1String("TIF") || upper == QLatin1String("TIFF"))
        return QStringLiteral("TIFF");
    return upper;
}

std::optional<QString> encodingText(
    MediaKind kind, const std::optional<QString>& contentTypeID, const QString& fileExtension)
{
    const std::optional<QString> format = formatName(contentTypeID, fileExtension);
    if (!format)
        return std::nullopt;
    return kind.displayName() + QStringLiteral(" - ") + *format;
}

std::optional<QString> compressionText(const CompressionFacts& facts)
{
    // Keeps the division below away from zero and leaves out facts that cannot describe a picture.
    if (facts.pixelWidth <= 0 || facts.pixelHeight <= 0 || facts.sizeBytes <= 0 || !facts.bitDepth
        || *facts.bitDepth <= 0)
        return std::nullopt;
    // Unknown alpha counts as no alpha.
    const bool alpha = facts.hasAlpha.value_or(false);
    double channels = alpha ? 4 : 3;
    // An absent or other color model keeps the default of three channels, or four with alpha. CMYK
    // and Lab have a fixed count whatever the alpha.
    if (facts.colorModel == QLatin1String("Gray"))
        channels = alpha ? 2 : 1;
    else if (facts.colorModel == QLatin1String("CMYK"))
        channels = 4;
    else if (facts.colorModel == QLatin1String("Lab"))
        channels = 3;
    // 4000 x 3000 pixels, 3 channels and 8 bits make 36,000,000 raw bytes; a file of 3,600,000
    // gives 10. Converting to double before multiplying avoids integer overflow, and dividing the
    // depth as a double keeps 10 bits at 1.25 bytes.
    const double ratio = double(facts.pixelWidth) * double(facts.pixelHeight) * channels
        * (double(*facts.bitDepth) / 8) / double(facts.sizeBytes);
    // Tested before rounding: 0.9 gives no text instead of "1:1", while 1.4 does give "1:1".
    if (!std::isfinite(ratio) || ratio < 1)
        return std::nullopt;
    // As a double, the bound below becomes 2^63, one more than qint64 can hold, so a value equal
    // to it has to saturate too.
    const double rounded = std::round(ratio);
    // Saturate instead of overflowing on absurd sizes.
    const qint64 whole
        = rounded >= 9223372036854775807.0 ? std::numeric_limits<qint64>::max() : qint64(rounded);
    return QStringLiteral("1:") + QString::number(whole);
}

std::optional<QString> locationCreatedNote(const std::optional<QStringList>& entries)
{
    // A single location needs no note, as the note tells of several.
    if (!entries || entries->size() <= 1)
        return std::nullopt;
    return ValueWords::locationCreatedNote(entries->size(), entries->join(QStringLiteral("; ")));
}

std::optional<QString> exposureProgramText(const ImageAsset& item)
{
    return codeText(item, &ExtendedMetadata::exposureProgram, CameraCodes::exposureProgramText);
}

std::optional<QString> meteringText(const ImageAsset& item)
{
    return codeText(item, &ExtendedMetadata::meteringMode, CameraCodes::meteringText);
}

std::optional<QString> flashText(const ImageAsset& item)
{
    return codeText(item, &ExtendedMetadata::flash, CameraCodes::flashText);
}

std::optional<QString> whiteBalanceText(const ImageAsset& item)
{
    return codeText(item, &ExtendedMetadata::whiteBalance, CameraCodes::whiteBalanceText);
}

std::optional<QString> sensingMethodText(const ImageAsset& item)
{
    return codeText(item, &ExtendedMetadata::sensingMethod, CameraCodes::sensingMethodText);
}

std::optional<QString> encoding(const ImageAsset& item)
{
    // Without a record the content type is empty, and formatName falls back to the file's
    // extension.
    const std::optional<AssetMetadata>& metadata = item.metadata();
    return encodingText(
        item.mediaKind(), metadata ? metadata->contentTypeID : std::nullopt, item.fileExtension());
}

std::optional<QString> locationCreatedNote(const ImageAsset& item)
{
    const ExtendedMetadata* extended = item.extendedMetadata();
    return extended ? locationCreatedNote(extended->locationCreatedEntries()) : std::nullopt;
}

std::optional<QString> compression(const ImageAsset& item)
{
    // Main thread only, so no lock. Keyed by the metadata stamp, so a record
    // read again is worked out again.
    struct Entry {
        quint64 stamp = 0;
        QString text;
    };
    // Holds one entry per item id; a new stamp replaces the old text instead of adding to the
    // table.
    static QHash<QUuid, Entry> remembered;
    const auto found = remembered.constFind(item.id());
    if (found != remembered.constEnd() && found->stamp == item.metadataStamp())
        return found->text;
    const std::optional<AssetMetadata>& metadata = item.metadata();
    if (!metadata) {
        // Starts reading the file's facts for later asks.
        FileFacts::shared().facts(item.path());
        // Nothing is remembered here, so a later call with an item that has its record works out
        // the ratio.
        return std::nullopt;
    }
    const ExtendedMetadata* extended = item.extendedMetadata();
    if (!extended)
        return std::nullopt;
    const std::optional<QString> text
        = compressionText(CompressionFacts { metadata->pixelWidth, metadata->pixelHeight, metadata->sizeBytes,
            extended->bitDepth(), extended->colorModel(), extended->hasAlpha() });
    // Only found texts are kept; an item without a ratio is worked out at each call.
    if (text)
        remembered.insert(item.id(), Entry { item.metadataStamp(), *text });
    return text;
}

} // namespace vt::ItemValueTexts
