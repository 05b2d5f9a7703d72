#pragma once

#include "platform/BinaryPlistBytes.h"
#include "platform/PlistValue.h"

#include <QByteArray>

#include <atomic>
#include <vector>

namespace vt::BinaryPlist {

// The check of a whole file at once, for files whose containers all refer to
// containers on one side of themselves (later objects, as most writers order
// them, or earlier ones, as Builder does): such a file has no cycles, and the
// depth and expansion of every container follow in one sweep in that order.
// Every object is checked, reached or not, in ranges on several threads. It
// never passes a file that read() fails; when it does not pass, the reader
// behind read() decides.
class WholeCheck {
public:
    explicit WholeCheck(const QByteArray& bytes);

    bool run();

    int offsetSize() const { return m_trailer.offsetSize; }
    int refSize() const { return m_trailer.refSize; }
    quint64 top() const { return m_trailer.top; }
    quint64 tableOffset() const { return m_trailer.tableOffset; }
    PlistValue::Type type(quint64 ref) const { return PlistValue::Type(m_types[ref]); }
    bool shared(quint64 ref) const { return m_references[ref].load(std::memory_order_relaxed) > 1; }
    std::vector<quint8>& types() { return m_types; }

private:
    enum class Swept { done, deferred, failed };

    bool trailer();
    quint64 rangeCount() const;
    quint64 rangeBegin(quint64 part, quint64 ranges) const { return m_trailer.count * part / ranges; }
    // Runs work(part, begin, end) over rangeCount() ranges of the objects, each on a thread.
    template <class Work> bool inRanges(Work work);
    quint64 offsetOf(quint64 ref) const;
    bool length(quint8 info, quint64& pos, quint64& count) const;
    quint64 container(quint64 ref, quint64& count) const;
    bool objects(quint64 begin, quint64 end);
    bool isContainer(quint64 ref) const;
    bool edges(quint64 begin, quint64 end, std::atomic<bool>& later, std::atomic<bool>& earlier);
    Swept sweepOne(quint64 ref, quint64 begin, quint64 end);
    bool sweep(bool later);

    const uchar* m_data;
    quint64 m_size;
    Bytes::Trailer m_trailer;
    std::vector<quint8> m_types;
    std::vector<std::atomic<quint8>> m_references;
    std::vector<quint64> m_values;
    std::vector<quint16> m_heights;
    static constexpr quint16 kDeferred = 0xFFFF; // above any height kMaxDepth allows
};

} // namespace vt::BinaryPlist
