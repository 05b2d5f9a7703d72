#pragma once

#include <QImage>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace vt {

// Lets at most two document or 3D-model thumbnailer runs of the picture maker
// go at once; the rest wait in arrival order. Any thread; blocks.
class DocumentGate {
public:
    static constexpr int kLimit = 2;
    static DocumentGate& shared();

    void acquire();
    void release();
    int running() const;
    int waiting() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_running = 0;
    std::deque<std::uint64_t> m_waiting;
    std::uint64_t m_nextTicket = 0;
    QSet<std::uint64_t> m_granted; // handed a slot, not yet woken
};

// The picture of a document (first page of a PDF, else a thumbnailer's) or of
// a 3D model (its embedded picture, else a thumbnailer's), turned by quarter
// turns. Any thread; blocks.
namespace DocumentPicture {

std::optional<QImage> image(
    const QString& filePath, double maxPixel, int extraTurns, const std::atomic_bool* cancelled = nullptr);
std::optional<QImage> modelImage(
    const QString& filePath, double maxPixel, int extraTurns, const std::atomic_bool* cancelled = nullptr);

} // namespace DocumentPicture
} // namespace vt
