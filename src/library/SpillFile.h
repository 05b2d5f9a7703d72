#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vt {

// Bytes put aside on disk and handed back mapped: appended to large files of
// one folder, each mapped once, so that any number of pictures costs a few
// mappings (the kernel allows a process some 65,000). Bytes once written are
// never written again, and the mappings stay for the process, so bytes handed
// out stay valid after the file ends. One thread at a time.
class SpillFile {
public:
    // Each file of the folder holds this much, or one larger piece alone.
    static constexpr qint64 kFileSize = 64LL * 1024 * 1024;

    explicit SpillFile(QString folder);
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // The bytes written to the folder and read back mapped; none when the
    // folder takes no file, the disk takes no more, or a mapping cannot be made.
    std::optional<QByteArray> append(const QByteArray& data);
    // Files made so far.
    int files() const { return m_files; }

private:
    bool startFile(qint64 size);
    void closeFile();

    QString m_folder;
    int m_descriptor = -1;
    const char* m_base = nullptr;
    qint64 m_capacity = 0;
    qint64 m_used = 0;
    int m_files = 0;
};

} // namespace vt
