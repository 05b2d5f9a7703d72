#include "window/FileListContent.h"

#include "metadata/ContentType.h"
#include "metadata/MediaFormatsWords.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace vt::FileListContent {

QList<Pane> paneSections(const QList<Row>& rows)
{
    QList<Pane> groups;
    for (const Row& row : rows) {
        auto group = std::find_if(
            groups.begin(), groups.end(), [&](const Pane& pane) { return pane.heading == row.section; });
        if (group == groups.end()) {
            groups.append(Pane { row.section, {} });
            group = groups.end() - 1;
        }
        group->rows << row;
    }
    return groups;
}

QList<Pane> panes(const QList<Row>& rows)
{
    const bool sectioned
        = std::any_of(rows.cbegin(), rows.cend(), [](const Row& row) { return row.section.has_value(); });
    if (sectioned)
        return paneSections(rows);
    return { Pane { std::nullopt, rows } };
}

QString kindName(const QString& path)
{
    QString type = QFileInfo(path).suffix().toLower();
    if (type.isEmpty())
        type = ContentType::known(path).value_or(QString());
    if (type.isEmpty())
        return QString::fromLatin1(MediaFormats::noFileType);
    static const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + type);
    for (const QMimeType& mime : types)
        if (mime.isValid() && !mime.isDefault() && !mime.comment().isEmpty())
            return mime.comment();
    return type.toUpper();
}

Listing skippedContent(const QList<MediaFormats::Skipped>& files, const QList<MediaFormats::Skipped>& leftOut,
    const std::optional<QString>& catalog)
{
    const auto quote = [](const QString& name) {
        return QString::fromUtf8("\u201C") + name + QString::fromUtf8("\u201D");
    };
    const QString to = catalog ? QStringLiteral(" to ") + quote(*catalog) : QString();
    const QString of = catalog ? QStringLiteral(" of ") + quote(*catalog) : QString();
    const bool formatOnly = std::all_of(files.cbegin(), files.cend(),
        [](const MediaFormats::Skipped& s) { return MediaFormats::isFormatReason(s.type); });
    Listing listing;
    if (!files.isEmpty() && !leftOut.isEmpty()) {
        listing.title = MediaFormats::countText(files.size() + leftOut.size())
            + QStringLiteral(" Files Not Added") + to;
        const QString skippedSection = formatOnly ? QStringLiteral("Cannot be added: format not supported")
                                                  : QStringLiteral("Cannot be added");
        for (const MediaFormats::Skipped& s : files)
            listing.rows << Row { s.url, s.type, skippedSection };
        for (const MediaFormats::Skipped& s : leftOut)
            listing.rows << Row { s.url, s.type,
                QString::fromUtf8(
                    "Excluded files: to include these File Types, go to Settings \u25B8 File Types") };
        listing.message
            = QString::fromUtf8("These files were not added: their format is not supported, or their type "
                                "is turned off in Settings \u25B8 File Types.");
        return listing;
    }
    if (!files.isEmpty()) {
        listing.title = (files.size() == 1 ? QStringLiteral("1 File Cannot Be Added")
                                           : MediaFormats::countText(files.size())
                                    + QStringLiteral(" Files Cannot Be Added"))
            + to;
        for (const MediaFormats::Skipped& s : files)
            listing.rows << Row { s.url, s.type, std::nullopt };
        listing.message = formatOnly
            ? QStringLiteral("Vantorelle does not support the format of these files.")
            : QStringLiteral("These files cannot be added; the Type column says why for each. "
                             "Nothing was changed in these files.");
        return listing;
    }
    listing.title
        = (leftOut.size() == 1 ? QStringLiteral("1 File Left Out")
                               : MediaFormats::countText(leftOut.size()) + QStringLiteral(" Files Left Out"))
        + of;
    for (const MediaFormats::Skipped& s : leftOut)
        listing.rows << Row { s.url, s.type, QString::fromUtf8("Turned off in Settings \u25B8 File Types") };
    listing.message
        = QString::fromUtf8("These file types are turned off in Settings \u25B8 File Types. To add them, "
                            "turn them on and add the files again. The files were not changed.");
    return listing;
}

} // namespace vt::FileListContent
