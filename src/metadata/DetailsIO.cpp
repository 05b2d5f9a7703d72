/*
 * Holds two separate sets of counters: a per-thread pointer to the box of the file being read, and
 * process-wide sums behind a mutex. Numbers reach the sums through add(), and snapshot() hands out
 * a copy taken under the lock.
 */
#include "metadata/DetailsIO.h"

namespace vt::DetailsIO {

namespace {
thread_local Box* currentBox = nullptr;
} // namespace

Box* box()
{
    return currentBox;
}

void setBox(Box* box)
{
    currentBox = box;
}

void Totals::add(const File& file, const QString& name)
{
    std::lock_guard guard(l);
    m_values.files += 1;
    m_values.own += file.own;
    m_values.imageIO += file.imageIO;
    m_values.avFoundation += file.avFoundation;
    m_values.exifTool += file.exifTool;
    // Strictly larger: on a tie the earlier file stays.
    if (file.own > m_values.largest) {
        m_values.largest = file.own;
        m_values.largestName = name;
    }
}

Totals::Snapshot Totals::snapshot() const
{
    std::lock_guard guard(l);
    return m_values;
}

void Totals::resetLargest()
{
    std::lock_guard guard(l);
    // At zero, the next file with at least one byte of its own becomes the largest.
    m_values.largest = 0;
    m_values.largestName.clear();
}

Totals& totals()
{
    static Totals* shared = new Totals; // lives until the process ends
    return *shared;
}

} // namespace vt::DetailsIO
