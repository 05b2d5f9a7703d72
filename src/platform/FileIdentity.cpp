#include "platform/FileIdentity.h"

#include "platform/VolumeID.h"

#include <QFile>

#include <sys/stat.h>

namespace vt {

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct stat st { };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity { VolumeID::shared().forDevice(st.st_dev), quint64(st.st_ino) };
}

} // namespace vt
