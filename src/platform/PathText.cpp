/*
 * Works on path texts alone: canonical() rebuilds a path from the pieces that count, and
 * isInside() compares two such results. The functions that cut a name or a folder out of a path do
 * not canonicalise first, so "." and ".." are ordinary names to them.
 */
#include "platform/PathText.h"

#include <QList>
#include <QStringView>

namespace vt::PathText {

namespace {

// Whether every piece of the path is a name: no empty piece, "." or "..", and
// no slash at the end (but for the root itself).
bool alreadyCanonical(const QString& path)
{
    const qsizetype size = path.size();
    if (path == QLatin1String("/"))
        return true;
    if (path.endsWith(QLatin1Char('/')))
        return false;
    qsizetype from = path.startsWith(QLatin1Char('/')) ? 1 : 0;
    // For "a/b", of size 3, the pieces start at 0 and 2; the last one ends at 3, so from becomes 4
    // and the loop stops.
    while (from <= size) {
        qsizetype to = path.indexOf(QLatin1Char('/'), from);
        if (to < 0)
            to = size;
        const qsizetype length = to - from;
        if (length == 0 || (length == 1 && path.at(from) == QLatin1Char('.'))
            || (length == 2 && path.at(from) == QLatin1Char('.') && path.at(from + 1) == QLatin1Char('.')))
            return false;
        from = to + 1;
    }
    return true;
}

} // namespace

QString canonical(const QString& path)
{
    if (path.isEmpty())
        return {};
    // Most paths are canonical already: they are handed back as they are, shared.
    if (alreadyCanonical(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    // The pieces are views into path, so no text is copied until the result is built.
    QList<QStringView> kept;
    const QStringView view(path);
    for (QStringView piece : view.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == u".")
            continue;
        if (piece == u"..") {
            // A ".." takes back the name before it, but not another "..": "a/../../b" becomes
            // "../b", while "../../a" keeps both.
            if (!kept.isEmpty() && kept.last() != u"..")
                kept.removeLast();
            else if (!absolute)
                kept.append(piece);
            // ".." at the root stays at the root.
            continue;
        }
        kept.append(piece);
    }
    QString result;
    result.reserve(path.size() + 1);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (i > 0 || absolute)
            result += QLatin1Char('/');
        result += kept[i];
    }
    if (absolute && kept.isEmpty())
        return QStringLiteral("/");
    if (!absolute && kept.isEmpty())
        return QStringLiteral(".");
    return result;
}

bool isInside(const QString& path, const QString& folder)
{
    const QString p = canonical(path);
    const QString f = canonical(folder);
    if (p == f)
        return true;
    // The root's text is itself the slash, so the test below, which wants a slash after the
    // folder's text, would miss "/a".
    if (f == QLatin1String("/"))
        return p.startsWith(QLatin1Char('/'));
    return p.size() > f.size() && p.startsWith(f) && p.at(f.size()) == QLatin1Char('/');
}

QString lastComponent(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString nameOf(const QString& path)
{
    qsizetype end = path.size();
    // Stopping at one character leaves the root as "/", after whose slash lastComponent() finds an
    // empty name.
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return lastComponent(path.left(end));
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace vt::PathText
