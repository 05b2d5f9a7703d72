/*
 * Tells names that survive the trip to text and back from those that do not. A shown path is
 * followed folder by folder through open descriptors; a part with a replacement character is
 * looked up among the raw directory entries, and the bytes found there lead further down.
 */
#include "platform/FileNameText.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::FileNameText {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;

// The real name of the entry in the folder open as `folder` whose name is not
// text and shows as `shown`.
std::optional<QByteArray> undecodableEntry(int folder, const QString& shown)
{
    // Opened anew because closedir() also closes the descriptor the stream was given, while
    // `folder` stays the caller's. The new one also starts reading at the first entry.
    const int listed = ::openat(folder, ".", kFolderFlags);
    if (listed < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return std::nullopt;
    }
    std::optional<QByteArray> found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Different names can show alike, such as "a" followed by byte FE or by FF; the first one
        // listed is taken.
        if (!isText(name) && QFile::decodeName(name) == shown) {
            found = name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool isText(const QByteArray& name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

bool standsForUndecodable(const QString& path)
{
    if (!path.contains(QChar::ReplacementCharacter))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int folder = ::open(path.startsWith(QLatin1Char('/')) ? "/" : ".", kFolderFlags);
    bool met = false;
    for (qsizetype i = 0; folder >= 0 && i < parts.size(); ++i) {
        QByteArray name = QFile::encodeName(parts[i]);
        // U+FFFD can also be a valid character of a name. If no undecodable entry matches, the
        // part keeps its plain encoding and `met` is left as it was.
        if (parts[i].contains(QChar::ReplacementCharacter)) {
            if (std::optional<QByteArray> real = undecodableEntry(folder, parts[i])) {
                name = *real;
                met = true;
            }
        }
        if (i + 1 == parts.size()) {
            struct stat info { };
            const bool found = met && ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
            ::close(folder);
            return found;
        }
        const int next = ::openat(folder, name.constData(), kFolderFlags);
        ::close(folder);
        folder = next;
    }
    if (folder >= 0)
        ::close(folder);
    return false;
}

} // namespace vt::FileNameText
