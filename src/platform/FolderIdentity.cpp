/*
 * Takes a folder's identity from an open descriptor, compares two of them and turns one into text
 * and back. Device and inode must be had; the origin is optional and only sharpens the comparison.
 */
#include "platform/FolderIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vt {

std::optional<FolderIdentity> FolderIdentity::of(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    FolderIdentity identity { quint64(st.st_dev), quint64(st.st_ino), std::nullopt };
    struct statx info { };
    // The origin is taken only when both calls report the same inode number, so the parts describe
    // one folder.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &info) == 0
        && quint64(info.stx_ino) == identity.number)
        identity.origin = FileOrigin::of(fd, QByteArrayLiteral("."), info);
    return identity;
}

bool FolderIdentity::isSameFolder(const FolderIdentity& found) const
{
    if (device != found.device || number != found.number)
        return false;
    // Origins of different kinds cannot be compared, so device and number then decide alone.
    if (origin && found.origin && origin->kind == found.origin->kind)
        return origin->value == found.origin->value;
    return true;
}

namespace {

std::optional<quint64> decimal(QByteArrayView digits)
{
    // The largest 64-bit number has 20 digits; a larger one of 20 digits fails in toULongLong()
    // below. The digit test keeps out signs and spaces, which that call would take.
    if (digits.isEmpty() || digits.size() > 20)
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    bool ok = false;
    const quint64 value = QByteArray(digits.data(), digits.size()).toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

} // namespace

QByteArray FolderIdentity::text() const
{
    QByteArray out = QByteArray::number(device) + ':' + QByteArray::number(number);
    if (origin)
        out += ':' + origin->text().toLatin1();
    return out;
}

std::optional<FolderIdentity> FolderIdentity::fromText(QByteArrayView text)
{
    const qsizetype first = text.indexOf(':');
    if (first < 0)
        return std::nullopt;
    // Counted from after the first colon: "12:34:x" gives first 2 and second 2, so the origin
    // starts at 6.
    const qsizetype second = text.sliced(first + 1).indexOf(':');
    const QByteArrayView numberText = second < 0 ? text.sliced(first + 1) : text.sliced(first + 1, second);
    const std::optional<quint64> dev = decimal(text.first(first));
    const std::optional<quint64> ino = decimal(numberText);
    if (!dev || !ino)
        return std::nullopt;
    FolderIdentity identity { *dev, *ino, std::nullopt };
    if (second >= 0) {
        const QByteArrayView originText = text.sliced(first + 1 + second + 1);
        identity.origin = FileOrigin::fromText(QString::fromLatin1(originText.data(), originText.size()));
        // An origin that cannot be read voids the whole text instead of leaving a weaker identity.
        if (!identity.origin)
            return std::nullopt;
    }
    return identity;
}

} // namespace vt
