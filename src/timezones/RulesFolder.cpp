/*
 * Opens a folder of time zone files, establishes which release it holds and hands out parsed zones
 * by name. Opening reads the release text, checks its form and then loads a UTC zone through the
 * ordinary lookup as proof that the folder works. A lookup tries the cache, then checks the name,
 * reads and parses the file, and stores the outcome even when it is null. Release names are
 * compared by year first and by letter suffix second.
 */
#include "timezones/RulesFolder.h"

#include "platform/RegularFile.h"
#include "platform/StrictUtf8.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

// A release file holds a few bytes; anything this large is not one.
constexpr qint64 kMaxVersionFileSize = 64 * 1024;
// Only the first line of "tzdata.zi" is wanted.
constexpr qint64 kVersionLineLimit = 256;

struct FileBytes {
    QByteArray bytes;
    QDateTime modified;
};

// Reads a regular file whole, or its first `prefixLimit` bytes when given;
// nothing when the file is not regular or larger than `maxSize`.
std::optional<FileBytes> readRegularFile(const QString& path, qint64 maxSize, qint64 prefixLimit = -1)
{
    RegularFile file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    const struct stat& st = file.status();
    FileBytes result;
    result.modified = QDateTime::fromMSecsSinceEpoch(
        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
    // With a prefix limit maxSize plays no part, which is why readRelease can pass 0 for it.
    if (prefixLimit >= 0) {
        result.bytes = file.readUpTo(prefixLimit);
        return result;
    }
    std::optional<QByteArray> bytes = file.readAll(maxSize);
    if (!bytes)
        return std::nullopt;
    result.bytes = std::move(*bytes);
    return result;
}

struct Release {
    QString version;
    QDateTime modified;
};

// The release from "+VERSION"; when there is no such file, from the first line
// of "tzdata.zi" ("# version 2025b"), which is where Debian records it.
std::optional<Release> readRelease(const QString& zoneinfo)
{
    const QString versionFile = zoneinfo + QStringLiteral("/+VERSION");
    // QFile::exists follows links and reports a dangling one as missing, so the link itself is
    // tested too. Once "+VERSION" is there in either form, a failure to read it ends the search
    // instead of falling back to "tzdata.zi".
    if (QFile::exists(versionFile) || QFileInfo(versionFile).isSymLink()) {
        const auto file = readRegularFile(versionFile, kMaxVersionFileSize);
        if (!file)
            return std::nullopt;
        const auto text = StrictUtf8::decode(file->bytes);
        if (!text)
            return std::nullopt;
        return Release { text->trimmed(), file->modified };
    }
    const auto file = readRegularFile(zoneinfo + QStringLiteral("/tzdata.zi"), 0, kVersionLineLimit);
    if (!file)
        return std::nullopt;
    const qsizetype lineEnd = file->bytes.indexOf('\n');
    // With no newline in the bytes read, all of them count as the line. "# version 2025b" leaves
    // "2025b".
    const QByteArray line = lineEnd < 0 ? file->bytes : file->bytes.left(lineEnd);
    const QByteArray prefix("# version ");
    if (!line.startsWith(prefix))
        return std::nullopt;
    const auto text = StrictUtf8::decode(line.mid(prefix.size()));
    if (!text)
        return std::nullopt;
    return Release { text->trimmed(), file->modified };
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads up to four leading characters as a number with an optional sign: "2025b" gives 2025, while
// "20b" gives 0 because of the letter.
int leadingYear(const QString& name)
{
    const QString head = name.left(4);
    qsizetype i = 0;
    if (i < head.size() && (head[i] == u'+' || head[i] == u'-'))
        ++i;
    // Also catches the empty string, so head[0] below has a character to look at.
    if (i == head.size())
        return 0;
    int value = 0;
    for (qsizetype j = i; j < head.size(); ++j) {
        if (!isAsciiDigit(head[j]))
            return 0;
        value = value * 10 + (head[j].unicode() - u'0');
    }
    return head[0] == u'-' ? -value : value;
}

} // namespace

RulesFolder::RulesFolder(Kind kind, QString version, std::optional<QDateTime> date, QString zoneinfo)
    : m_kind(kind)
    , m_version(std::move(version))
    , m_date(std::move(date))
    , m_zoneinfo(std::move(zoneinfo))
{
}

QString RulesFolder::macOSLatest()
{
    return QStringLiteral("/usr/share");
}

std::shared_ptr<RulesFolder> RulesFolder::open(
    const QString& root, Kind kind, const std::optional<QDateTime>& date)
{
    const QString zoneinfo = root + QStringLiteral("/zoneinfo");
    const auto release = readRelease(zoneinfo);
    if (!release || !isVersion(release->version))
        return nullptr;
    std::optional<QDateTime> folderDate = date;
    // A date from the caller wins; otherwise the modification time of the file that named the
    // release is used.
    if (!folderDate && release->modified.isValid())
        folderDate = release->modified;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<RulesFolder> folder(new RulesFolder(kind, release->version, folderDate, zoneinfo));
    if (folder->zone(QStringLiteral("Etc/UTC")) || folder->zone(QStringLiteral("UTC")))
        return folder;
    return nullptr;
}

std::shared_ptr<const ZoneRules> RulesFolder::zone(const QString& name)
{
    {
        // Shared, so threads can look up cached zones side by side. The block ends before the file
        // is read, which releases the lock. A null found here is an answer as well: a zone file
        // added later is not noticed by this object.
        std::shared_lock guard(m_lock);
        const auto found = m_cache.constFind(name);
        if (found != m_cache.constEnd())
            return found.value();
    }
    std::shared_ptr<const ZoneRules> answer;
    if (isSafeName(name)) {
        if (const auto file = readRegularFile(m_zoneinfo + u'/' + name, kMaxZoneFileSize)) {
            if (auto rules = ZoneRules::parse(file->bytes, name))
                answer = std::make_shared<const ZoneRules>(std::move(*rules));
        }
    }
    // Two threads that miss the same name may both parse it, and the later insert replaces the
    // earlier. Pointers already handed out stay valid through their shared ownership.
    std::lock_guard guard(m_lock);
    m_cache.insert(name, answer);
    return answer;
}

// Zone names read from a map's table must pass this test too, in ShapefileRecords::tzids.
// "America/Port-au-Prince" passes; "zone.tab" fails because a dot is not among the accepted
// characters.
bool RulesFolder::isSafeName(const QString& name)
{
    if (name.isEmpty() || name.size() > 64 || name.startsWith(u'/') || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name) {
        const bool ok = isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'
            || c == u'-' || c == u'+' || c == u'/';
        if (!ok)
            return false;
    }
    return true;
}

// Four digits, then one to three lower-case letters; "2024" alone is too short.
bool RulesFolder::isVersion(const QString& text)
{
    if (text.size() < 5 || text.size() > 7)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i < 4 ? !isAsciiDigit(c) : !(c >= u'a' && c <= u'z'))
            return false;
    }
    return true;
}

bool RulesFolder::isNewer(const QString& a, const QString& b)
{
    const int ya = leadingYear(a);
    const int yb = leadingYear(b);
    if (ya != yb)
        return ya > yb;
    // A longer suffix is newer whatever its letters, so "2024aa" comes after "2024z". Letters
    // decide only between suffixes of equal length.
    const QString sa = a.mid(4);
    const QString sb = b.mid(4);
    if (sa.size() != sb.size())
        return sa.size() > sb.size();
    return sa > sb;
}

QString RulesFolder::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::builtIn:
        return QStringLiteral("Vantorelle\u2019s own");
    case Kind::macOS:
        return QStringLiteral("the system\u2019s");
    case Kind::savedCopy:
        return QStringLiteral("a saved copy of the system\u2019s");
    }
    return {};
}

std::optional<RulesFolder::Kind> RulesFolder::kindFromRawValue(const QString& rawValue)
{
    // Compares with the texts of rawValue, so the two stay in step. A new Kind must be added to
    // this list to be recognised.
    for (Kind kind : { Kind::builtIn, Kind::macOS, Kind::savedCopy }) {
        if (RulesFolder::rawValue(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

} // namespace vt
