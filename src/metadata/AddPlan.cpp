#include "metadata/AddPlan.h"

#include "metadata/ContentType.h"
#include "metadata/MediaFormatsWords.h"
#include "metadata/SystemFiles.h"
#include "platform/FileNameText.h"
#include "platform/FilePackage.h"

#include <QFile>
#include <QMimeDatabase>

#include <cerrno>
#include <sys/stat.h>

namespace vt::MediaFormats {

namespace {

// What the planning needs to know of a path; unknown when it cannot be read.
struct Facts {
    bool known = false;
    bool directory = false;
    bool package = false;
    bool link = false; // a symbolic link (Linux has no other kind of alias)
    bool special = false; // a pipe, socket or device: reading it could wait for ever
    bool absent = false; // nothing there, or a file where a folder on the way should be
};

Facts factsOf(const QString& path)
{
    Facts facts;
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        facts.absent = errno == ENOENT || errno == ENOTDIR;
        return facts;
    }
    facts.known = true;
    facts.link = S_ISLNK(info.st_mode);
    facts.directory = S_ISDIR(info.st_mode);
    facts.package = facts.directory && FilePackage::isPackageName(lastPathComponent(path));
    facts.special = !facts.link && !facts.directory && !S_ISREG(info.st_mode);
    return facts;
}

QString withoutExtension(const QString& path)
{
    const QString extension = pathExtension(path);
    return extension.isEmpty() ? path : path.first(path.size() - extension.size() - 1);
}

} // namespace

DropSplit sortDrop(const QStringList& paths)
{
    DropSplit split;
    for (const QString& path : paths) {
        const Facts facts = factsOf(path);
        if (facts.known && facts.directory && !facts.package && !facts.link)
            split.folders.append(path);
        else
            split.files.append(path);
    }
    return split;
}

LoosePlan planLooseFiles(const QStringList& paths, const Extensions& allowed)
{
    LoosePlan plan;
    for (const QString& path : paths) {
        const Facts facts = factsOf(path);
        if (facts.absent || facts.link || facts.special || FileNameText::standsForUndecodable(path)) {
            plan.cannotBeAdded.append(path);
            continue;
        }
        const QString name = lastPathComponent(path);
        if ((facts.package || facts.directory) && !allowed.contains(ext(path))) {
            ++plan.neverAdded;
            continue;
        }
        const bool system = SystemFiles::isSystem(name);
        if (!facts.directory && pathExtension(path).isEmpty() && !system) {
            if (const std::optional<QString> code = ContentType::identify(path))
                ContentType::remember(path, *code);
        }
        if (system) {
            ++plan.neverAdded;
            continue;
        }
        if (allowed.contains(ext(path)))
            plan.add.append(path);
        else if (!group(path))
            plan.cannotBeAdded.append(path);
        else
            plan.leftOut.append(path);
    }
    return plan;
}

QList<Skipped> skipped(const QStringList& paths, const QSet<QString>& added)
{
    QSet<QString> rawNames;
    for (const QString& path : added) {
        if (rawExtensions().contains(pathExtension(path).toLower())) {
            rawNames.insert(withoutExtension(path).toLower());
            rawNames.insert(path.toLower());
        }
    }
    QList<Skipped> result;
    for (const QString& path : paths) {
        if (added.contains(path))
            continue;
        const bool sidecar = pathExtension(path).toLower() == QLatin1String("xmp");
        if (sidecar && rawNames.contains(withoutExtension(path).toLower()))
            continue;
        QString reason;
        if (std::optional<QString> other = notPlainFileReason(path))
            reason = *other;
        else if (sidecar)
            reason = QString::fromUtf8(sidecarReason);
        else
            reason = typeName(path);
        result.append({ path, reason });
    }
    return result;
}

std::optional<QString> notPlainFileReason(const QString& path)
{
    if (FileNameText::standsForUndecodable(path))
        return QString::fromUtf8(nameNotTextReason);
    const Facts facts = factsOf(path);
    if (facts.absent)
        return QString::fromUtf8(notFoundReason);
    if (facts.link)
        return QString::fromUtf8(aliasReason);
    if (facts.special)
        return QString::fromUtf8(specialFileReason);
    return std::nullopt;
}

QString typeName(const QString& filePath)
{
    const QString extension = ext(filePath);
    if (const auto model = modelTypeNames().constFind(extension); model != modelTypeNames().constEnd())
        return *model;
    if (!extension.isEmpty()) {
        const QMimeDatabase database;
        const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + extension);
        if (!types.isEmpty() && !types.first().isDefault() && !types.first().comment().isEmpty())
            return types.first().comment();
    }
    const QString own = pathExtension(filePath);
    if (own.isEmpty())
        return QString::fromUtf8(noFileType);
    return own.toUpper() + QStringLiteral(" file");
}

std::optional<QString> kindSymbol(const QString& filePath)
{
    const QString extension = ext(filePath);
    if (designExtensions().contains(extension))
        return QStringLiteral("paintpalette");
    if (documentExtensions().contains(extension))
        return QStringLiteral("doc.text");
    if (videoExtensions().contains(extension))
        return QStringLiteral("film");
    if (audioExtensions().contains(extension))
        return QStringLiteral("music.note");
    if (modelExtensions().contains(extension))
        return QStringLiteral("cube");
    return std::nullopt;
}

} // namespace vt::MediaFormats
