#include "metadata/SystemFiles.h"

namespace vt::SystemFiles {

namespace {

QSet<QString> set(std::initializer_list<const char*> entries)
{
    QSet<QString> result;
    for (const char* entry : entries)
        result.insert(QString::fromUtf8(entry));
    return result;
}

} // namespace

const QSet<QString>& names()
{
    static const QSet<QString> s = set({ "icon\r", "network trash folder", "temporary items", "thumbs.db",
        "ehthumbs.db", "ehthumbs_vista.db", "desktop.ini", "$recycle.bin", "recycler", "recycled",
        "system volume information", "lost+found", "@eadir", "#recycle", "#snapshot", "@recycle",
        "@recently-snapshot", "@__thumb", "captureone" });
    return s;
}

const QSet<QString>& libraryExtensions()
{
    static const QSet<QString> s = set({ "photoslibrary", "photolibrary", "aplibrary", "migratedphotolibrary",
        "fcpbundle", "imovielibrary", "lrdata", "lrlibrary", "cocatalog", "app" });
    return s;
}

const QSet<QString>& otherAppsExtensions()
{
    static const QSet<QString> s = set(
        { "xmp", "aae", "thm", "lrv", "lrf", "lrcat", "lrcat-wal", "lrcat-shm", "lrcat-journal", "lrcat-data",
            "lrprev", "cocatalogdb", "cosessiondb", "cot", "cop", "cos", "ivc", "ivcat", "vantorelle" });
    return s;
}

namespace {

// The names and both extension sets as views of their texts, which live as
// long as the sets: a walk looks up every name it lists, and its extension,
// without making a text of it.
const QSet<QStringView>& nameViews()
{
    static const QSet<QStringView> s = [] {
        QSet<QStringView> views;
        for (const QString& name : names())
            views.insert(name);
        return views;
    }();
    return s;
}

const QSet<QStringView>& extensionViews()
{
    static const QSet<QStringView> s = [] {
        QSet<QStringView> views;
        for (const QString& extension : libraryExtensions())
            views.insert(extension);
        for (const QString& extension : otherAppsExtensions())
            views.insert(extension);
        return views;
    }();
    return s;
}

// The test on a name already precomposed and lower-cased.
bool isSystemFolded(QStringView folded)
{
    if (folded.startsWith(QLatin1Char('.')))
        return true;
    if (nameViews().contains(folded))
        return true;
    const qsizetype dot = folded.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return extensionViews().contains(folded.sliced(dot + 1));
}

} // namespace

bool isSystem(const QString& name)
{
    // Most names are short and ASCII, which is precomposed already: lowered
    // in place, they make no text. Any other character may lower or compose
    // into ASCII (the Kelvin sign lowers to k), so such names take the long way.
    constexpr qsizetype kShort = 64;
    if (name.size() <= kShort) {
        char16_t lowered[kShort];
        const char16_t* chars = reinterpret_cast<const char16_t*>(name.constData());
        qsizetype i = 0;
        for (; i < name.size() && chars[i] < 0x80; ++i)
            lowered[i] = chars[i] >= u'A' && chars[i] <= u'Z' ? char16_t(chars[i] + (u'a' - u'A')) : chars[i];
        if (i == name.size())
            return isSystemFolded(QStringView(lowered, i));
    }
    return isSystemFolded(name.normalized(QString::NormalizationForm_C).toLower());
}

} // namespace vt::SystemFiles
