#include "adding/PackageDate.h"

#include <QList>

#include <exception>
#include <fcntl.h>
#include <sys/stat.h>

namespace vt::PackageDate {

namespace {

std::optional<timespec> stampOf(const QByteArray& path)
{
    struct stat st { };
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return st.st_mtim;
}

bool same(const std::optional<timespec>& a, const std::optional<timespec>& b)
{
    return a && b && a->tv_sec == b->tv_sec && a->tv_nsec == b->tv_nsec;
}

} // namespace

std::optional<QDateTime> of(const QString& url)
{
    const std::optional<timespec> stamp = stampOf(url.toUtf8());
    if (!stamp)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(stamp->tv_sec) * 1000 + stamp->tv_nsec / 1000000, Qt::UTC);
}

Kept keep(const QString& package, const QStringList& inside, const std::function<void()>& beforeRestore,
    const std::function<void()>& body)
{
    struct Watched {
        QByteArray path;
        std::optional<timespec> before;
        std::optional<timespec> afterBody;
    };
    QList<Watched> watched { { package.toUtf8(), {}, {} } };
    for (const QString& name : inside)
        watched.append({ (package + QLatin1Char('/') + name).toUtf8(), {}, {} });
    for (Watched& folder : watched)
        folder.before = stampOf(folder.path);

    Kept kept;
    kept.before = of(package);
    std::exception_ptr failure;
    try {
        body();
    } catch (...) {
        failure = std::current_exception();
    }
    for (Watched& folder : watched)
        folder.afterBody = stampOf(folder.path);
    if (beforeRestore)
        beforeRestore();
    for (const Watched& folder : watched) {
        if (!folder.before || !folder.afterBody || same(folder.before, folder.afterBody))
            continue;
        if (!same(stampOf(folder.path), folder.afterBody)) {
            ++kept.leftChanged;
            continue;
        }
        const timespec times[2] = { { 0, UTIME_OMIT }, *folder.before };
        if (::utimensat(AT_FDCWD, folder.path.constData(), times, 0) == 0)
            ++kept.putBack;
        else
            ++kept.refused;
    }
    kept.after = of(package);
    if (failure)
        std::rethrow_exception(failure);
    return kept;
}

} // namespace vt::PackageDate
