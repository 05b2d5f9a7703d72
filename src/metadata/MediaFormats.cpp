#include "metadata/MediaFormats.h"

#include "metadata/ContentType.h"
#include "metadata/SystemFiles.h"

#include <QMimeDatabase>

namespace vt::MediaFormats {

namespace {

Extensions set(std::initializer_list<const char*> names)
{
    Extensions result;
    for (const char* name : names)
        result.insert(QString::fromLatin1(name));
    return result;
}

// The RAW types of the shared MIME database all derive from the camera-RAW parent.
Extensions systemRawExtensions()
{
    Extensions result;
    const QMimeDatabase database;
    for (const QMimeType& type : database.allMimeTypes()) {
        if (!type.inherits(QStringLiteral("image/x-dcraw")))
            continue;
        for (const QString& suffix : type.suffixes())
            result.insert(suffix.toLower());
    }
    return result;
}

} // namespace

const Extensions& knownRawExtensions()
{
    static const Extensions s = set({ "cr2", "cr3", "nef", "arw", "raf", "orf", "rw2", "pef", "dng" });
    return s;
}

const Extensions& neverRaw()
{
    static const Extensions s = set({ "tif", "tiff", "jpg", "jpeg", "png", "heic", "heif" });
    return s;
}

const Extensions& rawExtensions()
{
    static const Extensions s = [] {
        Extensions result = knownRawExtensions();
        for (const QString& extension : systemRawExtensions())
            if (!neverRaw().contains(extension))
                result.insert(extension);
        return result;
    }();
    return s;
}

const Extensions& otherStillExtensions()
{
    static const Extensions s
        = set({ "jpg", "jpeg", "png", "heic", "gif", "tiff", "tif", "heif", "hif", "webp", "psd", "bmp",
            "jp2", "j2k", "jpf", "jpx", "avif", "tga", "ico", "icns", "exr", "hdr", "svg", "jxl" });
    return s;
}

const Extensions& imageExtensions()
{
    static const Extensions s = otherStillExtensions() | rawExtensions();
    return s;
}

const Extensions& checkedVideoExtensions()
{
    static const Extensions s
        = set({ "mts", "m2ts", "mpg", "mpeg", "vob", "dv", "avi", "mkv", "webm", "wmv", "flv" });
    return s;
}

const Extensions& videoExtensions()
{
    static const Extensions s = set({ "mp4", "mov", "m4v", "3gp", "3g2" }) | checkedVideoExtensions();
    return s;
}

const Extensions& documentExtensions()
{
    static const Extensions s = set({ "pdf", "txt", "text", "rtf", "md", "markdown", "html", "htm", "doc",
        "docx", "xls", "xlsx", "ppt", "pptx", "pages", "numbers", "key", "odt", "ods", "odp" });
    return s;
}

const Extensions& designExtensions()
{
    static const Extensions s = set({ "ai", "eps" });
    return s;
}

const Extensions& audioExtensions()
{
    static const Extensions s = set({ "mp3", "m4a", "m4b", "aac", "wav", "aif", "aiff", "aifc", "flac", "caf",
        "opus", "ogg", "oga", "wma" });
    return s;
}

const Extensions& modelExtensions()
{
    static const Extensions s = set({ "3mf", "gcode", "bgcode", "usdz", "obj", "stl", "ply" });
    return s;
}

const Extensions& quickLookPictureExtensions()
{
    static const Extensions s = set({ "svg" });
    return s;
}

const Extensions& embeddableExtensions()
{
    static const Extensions s = set(
        { "jpg", "jpeg", "png", "tif", "tiff", "heic", "heif", "hif", "gif", "webp", "psd", "avif", "dng" });
    return s;
}

const QHash<QString, QString>& modelTypeNames()
{
    static const QHash<QString, QString> names {
        { QStringLiteral("3mf"), QStringLiteral("3MF 3D model") },
        { QStringLiteral("gcode"), QStringLiteral("G-code (3D printing)") },
        { QStringLiteral("bgcode"), QStringLiteral("Binary G-code (3D printing)") },
        { QStringLiteral("usdz"), QStringLiteral("USDZ 3D model") },
        { QStringLiteral("obj"), QStringLiteral("OBJ 3D model") },
        { QStringLiteral("stl"), QStringLiteral("STL 3D model") },
        { QStringLiteral("ply"), QStringLiteral("PLY 3D model") },
    };
    return names;
}

const QList<AddGroup>& allAddGroups()
{
    static const QList<AddGroup> groups { AddGroup::photos, AddGroup::videos, AddGroup::audio,
        AddGroup::documents, AddGroup::design, AddGroup::models };
    return groups;
}

QString rawValue(AddGroup group)
{
    switch (group) {
    case AddGroup::photos:
        return QStringLiteral("photos");
    case AddGroup::videos:
        return QStringLiteral("videos");
    case AddGroup::audio:
        return QStringLiteral("audio");
    case AddGroup::documents:
        return QStringLiteral("documents");
    case AddGroup::design:
        return QStringLiteral("design");
    case AddGroup::models:
        return QStringLiteral("models");
    }
    return {};
}

std::optional<AddGroup> addGroup(const QString& raw)
{
    for (AddGroup group : allAddGroups())
        if (rawValue(group) == raw)
            return group;
    return std::nullopt;
}

const Extensions& extensions(AddGroup group)
{
    switch (group) {
    case AddGroup::photos:
        return imageExtensions();
    case AddGroup::videos:
        return videoExtensions();
    case AddGroup::audio:
        return audioExtensions();
    case AddGroup::documents:
        return documentExtensions();
    case AddGroup::design:
        return designExtensions();
    case AddGroup::models:
        break;
    }
    return modelExtensions();
}

bool isOnByDefault(AddGroup group)
{
    return group != AddGroup::documents;
}

QString lastPathComponent(const QString& filePath)
{
    QStringView path(filePath);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return path.sliced(slash + 1).toString();
}

QString pathExtension(const QString& filePath)
{
    const QString name = lastPathComponent(filePath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return name.sliced(dot + 1);
}

QString ext(const QString& filePath)
{
    const QString extension = pathExtension(filePath).toLower();
    if (!extension.isEmpty())
        return extension;
    return ContentType::known(filePath).value_or(QString());
}

std::optional<AddGroup> group(const QString& filePath)
{
    const QString extension = ext(filePath);
    for (AddGroup group : allAddGroups())
        if (extensions(group).contains(extension))
            return group;
    return std::nullopt;
}

bool addable(const QString& filePath, const Extensions& allowed)
{
    const QString extension = pathExtension(filePath);
    if (!extension.isEmpty())
        return allowed.contains(extension.toLower());
    if (SystemFiles::isSystem(lastPathComponent(filePath)))
        return false;
    const std::optional<QString> code = ContentType::identify(filePath);
    return code && allowed.contains(*code);
}

} // namespace vt::MediaFormats
