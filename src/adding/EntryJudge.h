#pragma once

#include "adding/FolderScan.h"
#include "details/LightItemMaker.h"
#include "filestate/ListedAttributes.h"
#include "metadata/AddPlan.h"
#include "platform/FolderReader.h"
#include "platform/FolderWalk.h"

#include <QHash>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace vt {

// What a folder scan does with one listed entry, by the scan's rules: passes
// it over, records it as not added, walks into it, or makes it a new item.
// The listing's type decides what the entry is; the disk is read only for a
// listing without types and for the values of a file to add. It changes
// nothing itself, so entries can be judged ahead of the walk that acts on
// them. Keeps what many entries share; one per thread.
class EntryJudge {
public:
    struct Verdict {
        enum class Act { pass, note, enter, add };
        Act act = Act::pass;
        // The entry's path, for a note or an enter (an add's is its item's).
        QString path;
        // What a note records.
        MediaFormats::Decision decision = MediaFormats::Decision::cannotBeAdded;
        // The new item of an add, and where its file was seen (drive and
        // number) when its status could be read.
        std::optional<ImageAsset> item;
        bool seen = false;
        quint64 device = 0;
        quint64 fileID = 0;
        // The listing of a folder to enter, when it was made ahead, and the
        // verdicts of its first entries judged with it.
        std::optional<FolderWalk::Listed> listed;
        std::vector<Verdict> first;
    };

    // `reader` outlives the judge.
    EntryJudge(const MediaFormats::Extensions& allowed, const FolderReader& reader);

    // The entry `name` of the folder at `folder`, open as `folderFd`.
    Verdict judge(int folderFd, const QString& folder, const FolderReader::Name& name);

    // The listing of the folder `name` inside the folder open as `folderFd`,
    // made ahead of the walk.
    std::optional<FolderWalk::Listed> listAhead(int folderFd, const QByteArray& name) const;

    // What the walk takes from an entry's own status; `volume` is its drive's text.
    static FolderScan::EntryValues valuesFrom(const struct statx& info, const QString& volume);

private:
    // What adding knows the file as: its lower-case extension, or for a file
    // without one the content type found for it earlier, or nothing.
    const QString& keyOf(const QString& name, const QString& path);
    const QString& volumeOf(dev_t device);
    // Whether the path of the entry, a name that is text, can be opened.
    bool fits(const QString& folder, const QByteArray& name);

    MediaFormats::Extensions m_allowed;
    const FolderReader& m_reader;
    QHash<dev_t, QString> m_volumes;
    // The name and the key of the entry judged last.
    QString m_name;
    QString m_key;
    // The folder judged last, and the length of its path's bytes with the
    // slash before its entries.
    QString m_folder;
    qsizetype m_folderBytes = 0;
    // Each status of a file to add goes through here, which keeps what the
    // new item takes from it.
    ListedAttributes m_listed;
    LightItemMaker m_items;
};

} // namespace vt
