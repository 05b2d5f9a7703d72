#pragma once

#include "embed/MetaFieldWriter.h"
#include "library/MetaField.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ExifToolSession;

// Writes an item's pending annotations into its media file through a pooled
// ExifTool writing session. The file is never changed in place: ExifTool writes
// a copy on the file's own drive, the copy is read back and checked, takes the
// file's mode, owner and user attributes, and only then replaces the file by a
// rename. Any failure before the rename leaves the file untouched.
namespace LabelEmbed {

struct FieldEdit {
    MetaField field = MetaField::label;
    QString tag;
    MetaFieldWriter::Value value;
    bool operator==(const FieldEdit&) const = default;
};

struct EmbedResult {
    // Whole seconds; the moment of the call when nothing was written.
    QDateTime metadataDate;
    std::optional<qint64> xmpPacketBytes;
    bool locationShownRefused = false;
    bool wroteFile = false;
};

class EmbedError : public std::exception {
public:
    enum class Kind {
        exiftoolNotBundled,
        sessionFailed,
        writeFailed,
        replaceFailed,
        driveStopped,
        perlNotFound
    };
    EmbedError(Kind kind, QString file, QString detail);
    Kind kind() const { return m_kind; }
    QString file() const { return m_file; }
    // The detail, or the drive's name for driveStopped.
    QString detail() const { return m_detail; }
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_file;
    QString m_detail;
    QByteArray m_what;
};

// Scratch folders of one write are named with this prefix (hidden with a
// leading dot when they lie beside the file).
inline constexpr char scratchPrefix[] = "LabelEmbed-";

// Lending and taking back writing sessions (the metadata tool's pool).
std::shared_ptr<ExifToolSession> checkOut();
void checkIn(std::shared_ptr<ExifToolSession> session);
// After each embed run: the idle writing sessions stay warm for the next run
// for a while, then end (the pool's writer linger).
void endSession();

// Removes scratch folders in `root` whose write has ended: their owner no longer
// holds their lock (it ended or was killed), or, when they cannot be opened,
// they are older than 600 s. Folders of writes under way are kept.
void removeStaleScratch(const QString& root);
// The folders the writes of these files would use, swept as above: the
// temporary folder, and the files' own folders on other drives.
void removeStaleScratchFor(const QStringList& paths);

QString startupDiskName();

// Where one write keeps its copy: a folder on the same drive as the file.
QString scratchRootFor(const QString& path);

// What a test changes of one write; the defaults are the real calls.
struct Seams {
    // Called with the checked copy and the file just before the rename; a throw
    // (or a kill of the process) there must leave the file as it was.
    std::function<void(const QString& copy, const QString& file)> beforeReplace;
    // Stall limit of each ExifTool command, seconds.
    double stallLimit = 60;
    // The moment written as the metadata date; empty: now.
    std::function<QDateTime()> now;
};

// Writes the edits into the file; none for an empty list. Throws EmbedError or
// ExifToolSessionError; stalls become driveStopped.
std::optional<EmbedResult> embed(const QList<FieldEdit>& edits, const QString& path, const Seams& seams = {});

// The number of LocationCreated structures in a probe's reply; none when unreadable.
std::optional<int> locationCreatedCount(const QString& reply);
// The arguments of a file, from its edits and the replies of its probes; what
// the write command passes, in order (before the values go into files).
struct Probes {
    bool locationCreated = false;
    bool locationShown = false;
    bool orientation = false;
    bool iim = false;
};
// Which probes of the file the edits need.
Probes neededProbes(const QList<FieldEdit>& edits);
// The probes' replies; absent for a probe not run.
struct Replies {
    std::optional<QString> locationCreated;
    std::optional<QString> locationShown;
    std::optional<QString> orientation;
    std::optional<QString> iim;
};
struct Plan {
    QStringList arguments;
    bool locationShownRefused = false;
    bool nothingToWrite = false;
};
// Throws EmbedError (writeFailed) when an argument would set a dataset that is
// never written.
Plan plan(const QList<FieldEdit>& edits, const Replies& replies, const QDateTime& metadataDate,
    const QString& file = {});
// The options of every read of a file's tags before and after its write: JSON,
// without Composite tags.
QStringList readOptions();
// Whether the copy, read back with the reply of `verifyArguments`, holds what
// the edits wrote; the first tag that does not, else none.
QStringList verifyArguments(const QList<FieldEdit>& edits);
std::optional<QString> mismatch(
    const QList<FieldEdit>& edits, const QString& readBack, const QString& fileType);

} // namespace LabelEmbed
} // namespace vt
