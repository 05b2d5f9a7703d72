/*
 * Accepts or turns down a whole binary property list without walking it from the top. The trailer
 * is checked first, since it bounds the later reads; then three passes go over the objects by
 * number, split among threads: each object alone, the references of containers, and last depth and
 * expansion. Each pass relies on what the one before it proved, and its threads are joined before
 * the next begins, so the order is fixed. What they learn is kept in arrays indexed by object
 * number.
 */
#include "platform/BinaryPlistWholeCheck.h"

#include "platform/BinaryPlist.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

namespace vt::BinaryPlist {

using namespace Bytes;

WholeCheck::WholeCheck(const QByteArray& bytes)
    : m_data(reinterpret_cast<const uchar*>(bytes.constData()))
    , m_size(quint64(bytes.size()))
{
}

template <class Work> bool WholeCheck::inRanges(Work work)
{
    // Each range writes its own element of `ok`. That needs whole bytes: elements of a
    // vector<bool> share words, and the threads would race.
    const quint64 threads = rangeCount();
    std::vector<char> ok(threads, 0);
    std::vector<std::thread> running;
    auto run = [&](quint64 part) {
        ok[part] = work(part, rangeBegin(part, threads), rangeBegin(part + 1, threads));
    };
    for (quint64 part = 1; part < threads; ++part)
        running.emplace_back(run, part);
    // The calling thread takes range 0, so a single range starts no thread. The captures by
    // reference hold because the threads are joined before the return.
    run(0);
    for (std::thread& thread : running)
        thread.join();
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

bool WholeCheck::run()
{
    if (!trailer())
        return false;
    // The trailer check has shown that a table of this many offsets fits in the file, so the size
    // of these arrays is bounded by the size of the file.
    m_types.assign(m_trailer.count, 0);
    // Atomics cannot be copied, so this vector is replaced where the others are assigned.
    m_references = std::vector<std::atomic<quint8>>(m_trailer.count);
    m_values.assign(m_trailer.count, 1);
    m_heights.assign(m_trailer.count, 0);
    if (!inRanges([this](quint64, quint64 begin, quint64 end) { return objects(begin, end); }))
        return false;
    std::atomic<bool> later { false };
    std::atomic<bool> earlier { false };
    if (!inRanges([&](quint64, quint64 begin, quint64 end) { return edges(begin, end, later, earlier); }))
        return false;
    // With containers on both sides a cycle is possible, such as 2 holding 5 and 5 holding 2, and
    // no one direction meets the held ones first. If neither flag is set, no container holds
    // another and either direction would do.
    if (later && earlier)
        return false;
    return sweep(later);
}

bool WholeCheck::trailer()
{
    // The size is tested first: the compare and the subtraction in Trailer::read both need a file
    // this long.
    if (m_size < kHeaderSize + kTrailerSize || std::memcmp(m_data, kMagic, kHeaderSize) != 0)
        return false;
    Trailer trailer;
    // A value here is the text of an error; only its presence matters.
    if (Trailer::read(m_data, m_size, trailer))
        return false;
    m_trailer = trailer;
    return true;
}

quint64 WholeCheck::rangeCount() const
{
    // hardware_concurrency() may give 0, hence the inner max. On 8 cores 200000 objects make
    // 200000 / 65536 = 3 ranges, beginning at 0, 66666 and 133333; below 131072 objects there is a
    // single range.
    return std::clamp<quint64>(std::min<quint64>(quint64(std::max(1u, std::thread::hardware_concurrency())),
                                   m_trailer.count / 65536),
        1, 16);
}

quint64 WholeCheck::offsetOf(quint64 ref) const
{
    // `ref` must be below the trailer's count, or this reads past the table.
    return readBigEndian(
        m_data + m_trailer.tableOffset + ref * quint64(m_trailer.offsetSize), m_trailer.offsetSize);
}

// As the reader reads a length; false when the length is malformed or cut short.
bool WholeCheck::length(quint8 info, quint64& pos, quint64& count) const
{
    // Counts up to 14 sit in the marker; 15 says that an integer object with the count follows.
    // After 0x5F the bytes 0x10 0x14 give a count of 20 in one byte and leave `pos` at the text.
    if (info != 0xF) {
        count = info;
        return true;
    }
    if (pos >= m_trailer.tableOffset)
        return false;
    const quint8 marker = m_data[pos++];
    if ((marker >> 4) != 0x1 || (marker & 0xF) > 3)
        return false;
    const int width = 1 << (marker & 0xF);
    // `pos` is at most tableOffset here, so the subtraction cannot wrap.
    if (quint64(width) > m_trailer.tableOffset - pos)
        return false;
    count = readBigEndian(m_data + pos, width);
    pos += quint64(width);
    return true;
}

// The payload of a container whose object was checked.
quint64 WholeCheck::container(quint64 ref, quint64& count) const
{
    const quint64 offset = offsetOf(ref);
    quint64 pos = offset + 1;
    // The result can be dropped only because objects() has already accepted this length.
    length(m_data[offset] & 0xF, pos, count);
    return pos;
}

// Each object on its own, as the reader checks it.
bool WholeCheck::objects(quint64 begin, quint64 end)
{
    for (quint64 ref = begin; ref < end; ++ref) {
        const quint64 offset = offsetOf(ref);
        if (offset < kHeaderSize || offset >= m_trailer.tableOffset)
            return false;
        const quint8 marker = m_data[offset];
        const quint8 info = marker & 0xF;
        quint64 pos = offset + 1;
        const quint64 room = m_trailer.tableOffset - pos;
        PlistValue::Type type = PlistValue::Type::Invalid;
        switch (marker >> 4) {
        case 0x0:
            if (info == 0x8 || info == 0x9)
                type = PlistValue::Type::Bool;
            break;
        case 0x1:
            if (info <= 3 && room >= quint64(1) << info)
                type = PlistValue::Type::Integer;
            // Sixteen bytes pass only when the number fits in 64 bits: a zero high half
            // (unsigned), or a high half of all ones over a low half with its top bit set
            // (negative).
            if (info == 4 && room >= 16) {
                const quint64 high = readBigEndian(m_data + pos, 8);
                const quint64 low = readBigEndian(m_data + pos + 8, 8);
                if (high == 0 || (high == std::numeric_limits<quint64>::max() && (low >> 63) == 1))
                    type = PlistValue::Type::Integer;
            }
            break;
        case 0x2:
            if ((info == 2 && room >= 4) || (info == 3 && room >= 8))
                type = PlistValue::Type::Real;
            break;
        case 0x3:
            if (info == 3 && room >= 8)
                type = PlistValue::Type::Date;
            break;
        case 0x4:
        case 0x5:
        case 0x6: {
            quint64 count;
            const quint64 unit = (marker >> 4) == 0x6 ? 2 : 1;
            // Dividing the room, rather than multiplying the count, keeps a huge count from
            // overflowing into a small one.
            if (!length(info, pos, count) || count > (m_trailer.tableOffset - pos) / unit)
                break;
            if ((marker >> 4) == 0x5) {
                const uchar* start = m_data + pos;
                if (std::any_of(start, start + count, [](uchar c) { return c >= 0x80; }))
                    break;
            }
            type = (marker >> 4) == 0x4 ? PlistValue::Type::Data : PlistValue::Type::String;
            break;
        }
        case 0x8:
            if (info <= 7 && room >= quint64(info) + 1)
                type = PlistValue::Type::UID;
            break;
        case kArray:
        case kDictionary: {
            quint64 count;
            const quint64 refs = ((marker >> 4) == kDictionary ? 2 : 1) * quint64(m_trailer.refSize);
            if (!length(info, pos, count) || count > (m_trailer.tableOffset - pos) / refs)
                break;
            type = (marker >> 4) == kArray ? PlistValue::Type::Array : PlistValue::Type::Dictionary;
            break;
        }
        default:
            break;
        }
        // Each `break` taken before a type was set ends up here and fails the file.
        if (type == PlistValue::Type::Invalid)
            return false;
        m_types[ref] = quint8(type);
    }
    return true;
}

bool WholeCheck::isContainer(quint64 ref) const
{
    return m_types[ref] == quint8(PlistValue::Type::Array)
        || m_types[ref] == quint8(PlistValue::Type::Dictionary);
}

// The references of each container: within the file, keys that are texts,
// and on which side of the container the containers it holds lie.
bool WholeCheck::edges(quint64 begin, quint64 end, std::atomic<bool>& later, std::atomic<bool>& earlier)
{
    bool sawLater = false;
    bool sawEarlier = false;
    for (quint64 ref = begin; ref < end; ++ref) {
        if (!isContainer(ref))
            continue;
        quint64 count = 0;
        const uchar* at = m_data + container(ref, count);
        const bool dictionary = m_types[ref] == quint8(PlistValue::Type::Dictionary);
        // Doubling cannot overflow, as objects() found room for all these references in the file.
        const quint64 total = dictionary ? 2 * count : count;
        for (quint64 i = 0; i < total; ++i) {
            const quint64 target = readBigEndian(at + i * quint64(m_trailer.refSize), m_trailer.refSize);
            if (target >= m_trailer.count)
                return false;
            if (dictionary && i < count && m_types[target] != quint8(PlistValue::Type::String))
                return false;
            if (isContainer(target)) {
                // A container that holds itself is a cycle that neither flag would show.
                if (target == ref)
                    return false;
                (target > ref ? sawLater : sawEarlier) = true;
            }
            // shared() asks only for more than one, so counting stops near 2. Threads that load
            // the same value may each add to it, but with 16 at most the byte cannot wrap.
            std::atomic<quint8>& references = m_references[target];
            if (references.load(std::memory_order_relaxed) < 2)
                references.fetch_add(1, std::memory_order_relaxed);
        }
    }
    if (sawLater)
        later = true;
    if (sawEarlier)
        earlier = true;
    return true;
}

// The depth and expansion of one container from those of what it holds. It
// is deferred while a container it holds lies outside [begin, end), or was
// deferred itself: another range may not have reached that one yet.
WholeCheck::Swept WholeCheck::sweepOne(quint64 ref, quint64 begin, quint64 end)
{
    quint64 count = 0;
    const uchar* at = m_data + container(ref, count);
    const quint64 total = m_types[ref] == quint8(PlistValue::Type::Dictionary) ? 2 * count : count;
    quint64 values = 1;
    int height = 0;
    for (quint64 i = 0; i < total; ++i) {
        // The range test must precede the look at m_heights, because another thread may be writing
        // the entries outside this range.
        const quint64 target = readBigEndian(at + i * quint64(m_trailer.refSize), m_trailer.refSize);
        // Other objects keep their starting values: one value, no height.
        if (isContainer(target) && (target < begin || target >= end || m_heights[target] == kDeferred)) {
            m_heights[ref] = kDeferred;
            return Swept::deferred;
        }
        // Repeats count each time: an array of three integers has 4 values and height 1, and an
        // array holding it twice has 1 + 4 + 4 = 9 and height 2.
        values = saturatingAdd(values, m_values[target]);
        height = std::max(height, int(m_heights[target]));
    }
    if (values > m_trailer.budget || height + 1 > kMaxDepth)
        return Swept::failed;
    m_values[ref] = values;
    m_heights[ref] = quint16(height + 1);
    return Swept::done;
}

// Depth and expansion of every container, the contained ones first: each
// range on its own thread, then the few containers that hold objects of
// other ranges (the top ones, and those astride a range's edge) in order.
bool WholeCheck::sweep(bool later)
{
    const quint64 ranges = rangeCount();
    std::vector<std::vector<quint64>> deferred(ranges);
    const bool swept = inRanges([&](quint64 part, quint64 begin, quint64 end) {
        for (quint64 n = begin; n < end; ++n) {
            // For later references the range is walked backwards: 10 to 14 gives 13, 12, 11, 10.
            const quint64 ref = later ? end - 1 - (n - begin) : n;
            if (!isContainer(ref))
                continue;
            const Swept result = sweepOne(ref, begin, end);
            if (result == Swept::failed)
                return false;
            if (result == Swept::deferred)
                deferred[part].push_back(ref);
        }
        return true;
    });
    if (!swept)
        return false;
    for (quint64 p = 0; p < ranges; ++p) {
        // Each list is already in sweep order, so taking the ranges in that order too settles held
        // containers before their holders. With the full range, only one still marked kDeferred
        // could defer again.
        for (const quint64 ref : deferred[later ? ranges - 1 - p : p])
            if (sweepOne(ref, 0, m_trailer.count) != Swept::done)
                return false;
    }
    return true;
}

} // namespace vt::BinaryPlist
