#include "metadata/BundledPerl.h"

#include <QFileInfo>

namespace vt::BundledPerl {

namespace {

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

std::optional<QString> url()
{
    const QString chosen = qEnvironmentVariable("VT_PERL");
    if (!chosen.isEmpty())
        return isExecutableFile(chosen) ? std::optional<QString>(chosen) : std::nullopt;
    const QString system = QStringLiteral("/usr/bin/perl");
    if (isExecutableFile(system))
        return system;
    return std::nullopt;
}

} // namespace vt::BundledPerl
