#include "catalog/Catalog.h"

#include "platform/DocumentError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

// The system refuses to let us read the item (a missing item is no refusal).
bool readRefused(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    struct stat info;
    if (::lstat(bytes.constData(), &info) == 0 && ::access(bytes.constData(), R_OK) == 0)
        return false;
    return errno == EACCES || errno == EPERM;
}

// The same date the document records when it reads a package itself.
std::optional<QDateTime> modificationDate(const QString& path)
{
    struct stat info;
    if (::stat(path.toUtf8().constData(), &info) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

} // namespace

Catalog::Preread Catalog::preread(const QString& url)
{
    Preread result;
    result.url = url;
    result.refused = readRefused(url + QStringLiteral("/catalog.plist")) || readRefused(url);
    result.stamp = CatalogStamp::of(url);
    if (!result.refused) {
        try {
            result.wrapper = readPackage(url);
        } catch (const std::exception&) {
            result.wrapper.reset();
        }
    }
    result.modified = modificationDate(url);
    result.marker = CatalogInUse::read(url);
    return result;
}

} // namespace vt
