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

// Both extension sets as views of their texts, which live as long as the
// sets: a walk looks up the extension of every name it lists without making
// a text of it.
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

} // namespace

bool isSystem(const QString& name)
{
    const QString folded = name.normalized(QString::NormalizationForm_C).toLower();
    if (folded.startsWith(QLatin1Char('.')))
        return true;
    if (names().contains(folded))
        return true;
    const qsizetype dot = folded.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return extensionViews().contains(QStringView(folded).sliced(dot + 1));
}

} // namespace vt::SystemFiles
