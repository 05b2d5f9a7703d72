#include "metadata/ExifToolWords.h"

namespace vt::ExifToolWords {

QString sessionFailed(const QString& what)
{
    return QStringLiteral("The metadata writer failed to run: ") + what;
}

QString lineBreakInArgument(const QString& argumentStart)
{
    return QStringLiteral("The metadata writer refused a command containing a line break (") + argumentStart
        + QStringLiteral(").");
}

QString stalled()
{
    return QStringLiteral("The metadata writer made no progress (the drive stopped responding).");
}

QString perlMissing()
{
    return QStringLiteral("Vantorelle\u2019s own Perl is missing from the app, so metadata cannot be read or "
                          "written by ExifTool. Reinstall Vantorelle.");
}

QString commandNotEncodable()
{
    return QStringLiteral("command not encodable");
}

QString writeFailed(const QString& reason)
{
    return QStringLiteral("write to exiftool failed: ") + reason;
}

QString exitedUnexpectedly()
{
    return QStringLiteral("exiftool exited unexpectedly");
}

} // namespace vt::ExifToolWords
