#include "catalog/CatalogStamp.h"

#include <sys/stat.h>

namespace vt {

std::optional<CatalogStamp> CatalogStamp::of(const QString& package)
{
    const QByteArray path = (package + QStringLiteral("/catalog.plist")).toUtf8();
    struct stat st { };
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    CatalogStamp stamp;
    stamp.size = qint64(st.st_size);
    stamp.modifiedSeconds = qint64(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = qint64(st.st_mtim.tv_nsec);
    return stamp;
}

} // namespace vt
