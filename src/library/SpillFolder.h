#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// Pictures put aside on disk, one file each in one folder, read back when they
// are asked for. A file is written once and never again while the folder
// lives, so a save may link it into a package (the bytes then reach the disk
// once) while later pictures go on arriving. Nothing is mapped: any number of
// pictures costs no mapping. One thread at a time, except read().
class SpillFolder {
public:
    explicit SpillFolder(QString folder);
    SpillFolder(const SpillFolder&) = delete;
    SpillFolder& operator=(const SpillFolder&) = delete;

    // The path of a new file holding the bytes; none when the folder takes no
    // file or the disk takes not all of them (nothing is left behind then).
    std::optional<QString> put(const QByteArray& data);
    // The bytes of a file put there; none when it cannot be read whole.
    static std::optional<QByteArray> read(const QString& path);

    // Files made so far, and the bytes written into them.
    int files() const { return m_files; }
    qint64 bytesWritten() const { return m_bytesWritten; }

private:
    QString m_folder;
    int m_files = 0;
    qint64 m_bytesWritten = 0;
};

} // namespace vt
