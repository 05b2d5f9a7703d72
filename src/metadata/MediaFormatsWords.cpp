#include "metadata/MediaFormatsWords.h"

#include "metadata/AddPlan.h"
#include "metadata/MediaFormats.h"

#include <QLocale>

namespace vt::MediaFormats {

QString countText(qint64 count)
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count);
}

QString leftOutWords(const QStringList& leftOutPaths)
{
    QList<AddGroup> groups;
    for (const QString& path : leftOutPaths)
        if (const std::optional<AddGroup> found = group(path); found && !groups.contains(*found))
            groups.append(*found);
    QString noun = QStringLiteral("files");
    if (groups.size() == 1) {
        switch (groups.first()) {
        case AddGroup::photos:
            noun = QStringLiteral("photos");
            break;
        case AddGroup::videos:
            noun = QStringLiteral("videos");
            break;
        case AddGroup::audio:
            noun = QStringLiteral("audio files");
            break;
        case AddGroup::documents:
            noun = QStringLiteral("documents");
            break;
        case AddGroup::design:
            noun = QStringLiteral("design files");
            break;
        case AddGroup::models:
            noun = QStringLiteral("3D models");
            break;
        }
    }
    if (leftOutPaths.size() == 1)
        noun.chop(1);
    const QString tail = groups.size() <= 1
        ? QStringLiteral(" not added (turned off in Settings \u25B8 File Types).")
        : QStringLiteral(" not added (their types are turned off in Settings \u25B8 File Types).");
    return countText(leftOutPaths.size()) + QLatin1Char(' ') + noun + tail;
}

bool isFormatReason(const QString& reason)
{
    for (const char* other : { aliasReason, specialFileReason, nameNotTextReason, notFoundReason })
        if (reason == QString::fromUtf8(other))
            return false;
    return !reason.startsWith(QLatin1String("XMP sidecar"));
}

QString notAddedAlertText(const QList<Skipped>& skipped, const QString& catalog)
{
    QString text = skipped.size() == 1 ? QStringLiteral("1 file cannot be added")
                                       : countText(skipped.size()) + QStringLiteral(" files cannot be added");
    text += QStringLiteral(" to \u201C") + catalog + QStringLiteral("\u201D");
    for (const Skipped& entry : skipped)
        if (!isFormatReason(entry.type))
            return text + QLatin1Char('.');
    return text
        + (skipped.size() == 1 ? QStringLiteral(": its format is not supported.")
                               : QStringLiteral(": their format is not supported."));
}

QString cantShowWords(const QString& filePath, int macOSMajor)
{
    const QString extension = ext(filePath);
    if (extension == QLatin1String("avif") && macOSMajor <= 12)
        return QStringLiteral("Requires macOS ") + QString::number(13) + QStringLiteral(" or later");
    if (extension == QLatin1String("jxl") && macOSMajor <= 13)
        return QStringLiteral("Requires macOS ") + QString::number(14) + QStringLiteral(" or later");
    return QStringLiteral("Cannot show this file");
}

QString unreadableSidecarWords(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 sidecar file could not be read. Add its folder to read it.");
    return countText(count)
        + QStringLiteral(" sidecar files could not be read. Add their folder to read them.");
}

QString damagedSidecarWords(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 sidecar file is damaged and could not be read.");
    return countText(count) + QStringLiteral(" sidecar files are damaged and could not be read.");
}

QString sidecarProblemWords(qint64 unreadable, qint64 damaged)
{
    QStringList sentences;
    if (unreadable >= 1)
        sentences.append(unreadableSidecarWords(unreadable));
    if (damaged >= 1)
        sentences.append(damagedSidecarWords(damaged));
    return sentences.join(QLatin1Char(' '));
}

} // namespace vt::MediaFormats
