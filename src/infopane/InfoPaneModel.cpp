#include "infopane/InfoPaneModel.h"

#include "infopane/InfoPaneWords.h"
#include "platform/UniformType.h"

#include <cmath>
#include <limits>

namespace vt::InfoPaneModel {

const QStringList& sectionTitles()
{
    static const QStringList titles { InfoPaneWords::mediaInfo(), InfoPaneWords::photoExif(),
        InfoPaneWords::annotations(), InfoPaneWords::people(), InfoPaneWords::keywords(),
        InfoPaneWords::categories(), InfoPaneWords::scenes(), InfoPaneWords::subjectCodes(),
        InfoPaneWords::description() };
    return titles;
}

const QSet<QString>& allSectionTitles()
{
    static const QSet<QString> titles(sectionTitles().cbegin(), sectionTitles().cend());
    return titles;
}

std::optional<QString> formatName(const std::optional<QString>& contentTypeID, const QString& fileExtension)
{
    std::optional<QString> name;
    if (contentTypeID)
        name = UniformType::preferredExtension(*contentTypeID);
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
    if (facts.pixelWidth <= 0 || facts.pixelHeight <= 0 || facts.sizeBytes <= 0 || !facts.bitDepth
        || *facts.bitDepth <= 0)
        return std::nullopt;
    const bool alpha = facts.hasAlpha.value_or(false);
    double channels = alpha ? 4 : 3;
    if (facts.colorModel == QLatin1String("Gray"))
        channels = alpha ? 2 : 1;
    else if (facts.colorModel == QLatin1String("CMYK"))
        channels = 4;
    else if (facts.colorModel == QLatin1String("Lab"))
        channels = 3;
    const double ratio = double(facts.pixelWidth) * double(facts.pixelHeight) * channels
        * (double(*facts.bitDepth) / 8) / double(facts.sizeBytes);
    if (!std::isfinite(ratio) || ratio < 1)
        return std::nullopt;
    const double rounded = std::round(ratio);
    // Saturate instead of overflowing on absurd sizes.
    const qint64 whole
        = rounded >= 9223372036854775807.0 ? std::numeric_limits<qint64>::max() : qint64(rounded);
    return QStringLiteral("1:") + QString::number(whole);
}

std::optional<QString> locationCreatedNote(const std::optional<QStringList>& entries)
{
    if (!entries || entries->size() <= 1)
        return std::nullopt;
    return InfoPaneWords::locationCreatedNote(entries->size(), entries->join(QStringLiteral("; ")));
}

} // namespace vt::InfoPaneModel
