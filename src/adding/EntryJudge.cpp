#include "adding/EntryJudge.h"

#include "metadata/ContentType.h"
#include "metadata/SystemFiles.h"
#include "platform/FileNameText.h"
#include "platform/FilePackage.h"
#include "platform/VolumeID.h"

#include <QFile>

#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vt {

namespace {

// Seconds between 1970 and 2001, the epoch of stored dates.
constexpr qint64 kEpoch2001 = 978307200;

PlistDate dateOf(const statx_timestamp& stamp)
{
    return PlistDate { double(stamp.tv_sec - kEpoch2001) + double(stamp.tv_nsec) / 1e9 };
}

// What an entry is, from its listing's type or its status.
enum class Kind { unknown, file, folder, other };

Kind kindOf(unsigned char type)
{
    switch (type) {
    case DT_UNKNOWN:
        return Kind::unknown;
    case DT_REG:
        return Kind::file;
    case DT_DIR:
        return Kind::folder;
    default:
        return Kind::other;
    }
}

Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::file;
    return S_ISDIR(mode) ? Kind::folder : Kind::other;
}

// A text of the judge's own: threads that each judge would slow each other
// down counting the holders of one shared text.
QString ownCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

bool isAscii(const QByteArray& bytes)
{
    for (const char byte : bytes)
        if (uchar(byte) >= 0x80)
            return false;
    return true;
}

using Verdict = EntryJudge::Verdict;

Verdict acting(Verdict::Act act, QString path)
{
    Verdict verdict;
    verdict.act = act;
    verdict.path = std::move(path);
    return verdict;
}

Verdict noting(QString path, MediaFormats::Decision decision)
{
    Verdict verdict = acting(Verdict::Act::note, std::move(path));
    verdict.decision = decision;
    return verdict;
}

} // namespace

EntryJudge::EntryJudge(const MediaFormats::Extensions& allowed, const FolderReader& reader)
    : m_reader(reader)
{
    // Texts of the judge's own: the shared ones are counted by every item
    // made of the same extension, on every thread, and reading them then
    // waits for the other threads' counts.
    m_allowed.reserve(allowed.size());
    for (const QString& key : allowed)
        m_allowed.insert(ownCopy(key));
}

FolderScan::EntryValues EntryJudge::valuesFrom(const struct statx& info, const QString& volume)
{
    FolderScan::EntryValues values;
    values.regular = S_ISREG(info.stx_mode);
    values.directory = S_ISDIR(info.stx_mode);
    values.link = S_ISLNK(info.stx_mode);
    if (values.regular)
        values.resource.size = qint64(info.stx_size);
    if (info.stx_mask & STATX_BTIME)
        values.resource.created = dateOf(info.stx_btime);
    values.resource.modified = dateOf(info.stx_mtime);
    values.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    values.fileID = quint64(info.stx_ino);
    values.resource.volumeUUID = volume;
    return values;
}

std::optional<FolderWalk::Listed> EntryJudge::listAhead(int folderFd, const QByteArray& name) const
{
    return FolderWalk::listAhead(folderFd, name, m_reader);
}

const QString& EntryJudge::keyOf(const QString& name, const QString& path)
{
    // The name is the path's last component: its extension is the path's.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot + 1 >= name.size()) {
        m_key = ContentType::known(path).value_or(QString());
        return m_key;
    }
    const QStringView extension = QStringView(name).sliced(dot + 1);
    // Written over in place: no text is made for an entry's extension.
    m_key.resize(extension.size());
    char16_t* lowered = reinterpret_cast<char16_t*>(m_key.data());
    for (qsizetype i = 0; i < extension.size(); ++i) {
        const char16_t c = extension[i].unicode();
        if (c >= 0x80) {
            m_key = extension.toString().toLower();
            break;
        }
        lowered[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    return m_key;
}

const QString& EntryJudge::volumeOf(dev_t device)
{
    auto it = m_volumes.constFind(device);
    if (it == m_volumes.constEnd())
        it = m_volumes.insert(device, ownCopy(VolumeID::shared().forDevice(device)));
    return *it;
}

bool EntryJudge::fits(const QString& folder, const QByteArray& name)
{
    if (folder != m_folder) {
        m_folder = folder;
        m_folderBytes = QFile::encodeName(folder).size() + (folder.endsWith(QLatin1Char('/')) ? 0 : 1);
    }
    // A text name's bytes are its path's last bytes.
    return m_folderBytes + name.size() < PATH_MAX;
}

EntryJudge::Verdict EntryJudge::judge(int folderFd, const QString& folder, const FolderReader::Name& entry)
{
    // Most names are ASCII, whose text is their bytes as they are, written
    // over the last name's: no text is made for the name of an entry.
    const bool ascii = isAscii(entry.bytes);
    if (ascii) {
        m_name.resize(entry.bytes.size());
        char16_t* chars = reinterpret_cast<char16_t*>(m_name.data());
        for (qsizetype i = 0; i < entry.bytes.size(); ++i)
            chars[i] = char16_t(uchar(entry.bytes[i]));
    } else {
        m_name = QFile::decodeName(entry.bytes);
    }
    const QString& name = m_name;
    // System files and folders are passed over whatever they are.
    if (SystemFiles::isSystem(name))
        return {};
    std::optional<struct statx> status;
    Kind kind = kindOf(entry.type);
    if (kind == Kind::unknown) {
        status = m_reader.status(folderFd, entry.bytes);
        // An entry whose status cannot be read is judged by its name alone,
        // as a file, and never recorded.
        kind = status ? kindOfMode(status->stx_mode) : Kind::unknown;
    }
    // Links, and anything that is neither a file nor a folder (pipes,
    // devices: opening them could wait for ever), are passed over.
    if (kind == Kind::other)
        return {};
    // Packages count as one file and are never looked into.
    if (kind == Kind::folder && FilePackage::isPackageName(name))
        return {};
    QString path = FolderWalk::join(folder, name);
    // The text of a name that is not UTF-8 names another file or none.
    const bool text = ascii || FileNameText::isText(entry.bytes);
    if (kind == Kind::folder) {
        if (!text)
            return noting(std::move(path), MediaFormats::Decision::cannotBeAdded);
        // Nothing inside could be opened by its path.
        if (!fits(folder, entry.bytes))
            return {};
        return acting(Verdict::Act::enter, std::move(path));
    }
    if (!(text ? fits(folder, entry.bytes) : FolderWalk::fits(path)))
        return {};
    if (!text) {
        if (kind == Kind::file)
            return noting(std::move(path), MediaFormats::Decision::cannotBeAdded);
        return {};
    }
    if (!m_allowed.contains(keyOf(name, path))) {
        if (kind != Kind::file)
            return {};
        // Decided before the path is handed over: the order in which a call's
        // arguments are worked out is the compiler's.
        const MediaFormats::Decision decision = MediaFormats::group(path)
            ? MediaFormats::Decision::leftOut
            : MediaFormats::Decision::cannotBeAdded;
        return noting(std::move(path), decision);
    }

    if (!status && kind == Kind::file) {
        status = m_reader.status(folderFd, entry.bytes);
        // Replaced by something else since it was listed.
        if (status && !S_ISREG(status->stx_mode))
            return {};
    }
    m_listed.take(folderFd, folder, entry.bytes, status);
    Verdict verdict;
    verdict.act = Verdict::Act::add;
    std::optional<NewItems::ResourceValues> resource;
    if (status) {
        const FolderScan::EntryValues values
            = valuesFrom(*status, volumeOf(makedev(status->stx_dev_major, status->stx_dev_minor)));
        resource = values.resource;
        verdict.seen = true;
        verdict.device = quint64(values.device);
        verdict.fileID = values.fileID;
    }
    // The path goes with the item alone: the walk that takes the verdict on
    // another thread would pay a slow release of a text made here for each.
    verdict.item = m_items.make(path, resource, m_listed.entry(folder, entry.bytes));
    return verdict;
}

} // namespace vt
