/*
 * Completes a chosen save path to a package name and finds the package that a path lies inside.
 * Both jobs rest on isPackageName(), so they agree on what a package is. Folder names are tested
 * first, and links are followed on disk only when the names show no package.
 */
#include "catalog/SavePanelRules.h"

#include "platform/PathText.h"

#include <QFileInfo>

namespace vt::SavePanelRules {

namespace {

// The first folder of the path's ancestors, innermost last, whose name is a
// package name.
std::optional<QString> packageAmong(const QString& canonicalPath)
{
    const QStringList parts = canonicalPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    // Stops before the last component, which is the place itself: /a/B.vantorelle/c gives
    // /a/B.vantorelle, while /a/B.vantorelle alone gives none.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts[i];
        if (isPackageName(parts[i]))
            return folder;
    }
    return std::nullopt;
}

} // namespace

bool isPackageName(const QString& name)
{
    const QString suffix = QLatin1Char('.') + QLatin1String(extension);
    // Strictly longer, so a bare ".vantorelle" with nothing before the dot is no package name.
    return name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive);
}

std::optional<QString> withExtension(const QString& chosen)
{
    const QString path = PathText::canonical(chosen);
    const QString name = PathText::lastComponent(path);
    if (name.isEmpty())
        return std::nullopt;
    if (isPackageName(name))
        return path;
    return path + QLatin1Char('.') + QLatin1String(extension);
}

std::optional<QString> enclosingPackage(const QString& path)
{
    const QString canonical = PathText::canonical(path);
    if (std::optional<QString> named = packageAmong(canonical))
        return named;
    // A link may lead into a package under another name: follow the deepest
    // folder that exists.
    QString existing = canonical.section(QLatin1Char('/'), 0, -2);
    while (!existing.isEmpty() && !QFileInfo(existing).isDir())
        existing = existing.section(QLatin1Char('/'), 0, -2);
    if (existing.isEmpty())
        return std::nullopt;
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty() || resolved == existing)
        return std::nullopt;
    if (isPackageName(PathText::lastComponent(resolved)))
        return resolved;
    // The dummy last component is the one packageAmong() leaves untested, so each folder of the
    // resolved path gets tested.
    return packageAmong(resolved + QStringLiteral("/x"));
}

} // namespace vt::SavePanelRules
