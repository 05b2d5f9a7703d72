#pragma once

#include <QString>

#include <cstdint>
#include <mutex>

namespace vt {

// What reading item details costs: per file, the bytes the program's own parsers
// read and how often the file was opened by the image, movie and ExifTool
// readers; per process, the running sums with the largest file.
namespace DetailsIO {

struct File {
    std::int64_t own = 0;
    std::int64_t imageIO = 0;
    std::int64_t avFoundation = 0;
    std::int64_t exifTool = 0;
};

// The counters of the one file whose details the current thread is reading.
struct Box {
    File f;
};

// The box installed on the current thread, or none. Reads made on a thread
// without a box are not counted.
Box* box();
// Installs a box on the current thread; none removes it. The caller owns it.
void setBox(Box* box);

class Totals {
public:
    struct Snapshot {
        std::int64_t files = 0;
        std::int64_t own = 0;
        std::int64_t largest = 0;
        QString largestName;
        std::int64_t imageIO = 0;
        std::int64_t avFoundation = 0;
        std::int64_t exifTool = 0;
    };

    void add(const File& file, const QString& name);
    Snapshot snapshot() const;
    // Forgets the largest file; the other sums run on.
    void resetLargest();

private:
    mutable std::mutex l;
    Snapshot m_values;
};

// The one process-wide Totals.
Totals& totals();

} // namespace DetailsIO
} // namespace vt
