#include "filestate/Refusal.h"

namespace vt {

QString Refusal::caseName() const
{
    switch (kind) {
    case Kind::driveNotConnected:
        return QStringLiteral("driveNotConnected");
    case Kind::readOnlyDrive:
        return QStringLiteral("readOnlyDrive");
    case Kind::readOnlyFolder:
        return QStringLiteral("readOnlyFolder");
    case Kind::locked:
        return QStringLiteral("locked");
    case Kind::readOnlyFile:
        return QStringLiteral("readOnlyFile");
    case Kind::notFound:
        return QStringLiteral("notFound");
    case Kind::replaced:
        return QStringLiteral("replaced");
    case Kind::inTrash:
        return QStringLiteral("inTrash");
    case Kind::diskFull:
        return QStringLiteral("diskFull");
    }
    return {};
}

QString Refusal::code() const
{
    return QChar(0x1F) + QStringLiteral("refused:") + caseName();
}

} // namespace vt
