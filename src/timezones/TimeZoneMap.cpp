/*
 * Checks a binary boundary map and answers which zone holds a coordinate. load() must accept the
 * bytes before anything else runs: it reads the box table, sorts the boxes into latitude bands
 * and, when that works, sets up an empty grid. A lookup turns degrees into fixed-point units,
 * finds its grid cell and either reads the cell's stored answer or tests the polygons reaching it,
 * while winner() picks among the hits. Without bands there is no grid, and each lookup walks the
 * encoded polygons instead. Cells, decoded polygons and row lists live in one shared Lookups
 * object, which threads fill as they go and which can be swapped for an empty one.
 */
#include "timezones/TimeZoneMap.h"

#include "platform/RegularFile.h"
#include "timezones/ZoneDetectCoding.h"
#include "timezones/ZoneEdges.h"
#include "timezones/ZonePolygon.h"
#include "timezones/ZoneWalker.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace vt {

namespace {

using ZoneDetectCoding::fromSignMagnitude;
using ZoneDetectCoding::readVarint;

using namespace ZoneEdges;

// The grid: 256 x 256 cells over the coordinate square, each split 4 x 4,
// twice at most, where the answer changes inside it.
constexpr int kGridBits = 8;
constexpr int kGridSide = 1 << kGridBits;
constexpr int kSplitLevels = 2;
// Decoded points kept in all: the file's size plus this, never above the cap.
constexpr std::int64_t kDecodeAllowance = 1 << 20;
// 33,554,432 points; the allowance above is 1,048,576.
constexpr std::int64_t kDecodeCap = std::int64_t(1) << 25;

// A node of a cell: an answer, four by four children, or a list of polygons to test.
constexpr std::uint32_t kTagMask = 3u << 30;
// The two top bits are the tag and the low 30 the payload: an index into m_answers, the index of
// the first of sixteen children in the nodes, or an offset into the lists. As this tag is zero, an
// answer node equals its index.
constexpr std::uint32_t kAnswer = 0u << 30;
constexpr std::uint32_t kChildren = 1u << 30;
constexpr std::uint32_t kList = 2u << 30;
// The class of a listed polygon that must be tested at the target.
constexpr std::uint32_t kTest = 5;

// Bounds are inclusive on both sides, so a box that shares just one line of units with the area
// meets it.
bool boxMeets(const TimeZoneMap::Box& box, std::int64_t latLo, std::int64_t latHi, std::int64_t lonLo,
    std::int64_t lonHi)
{
    return box.minLat <= latHi && box.maxLat >= latLo && box.minLon <= lonHi && box.maxLon >= lonLo;
}

bool boxHolds(const TimeZoneMap::Box& box, std::int64_t latLo, std::int64_t latHi, std::int64_t lonLo,
    std::int64_t lonHi)
{
    return box.minLat <= latLo && box.maxLat >= latHi && box.minLon <= lonLo && box.maxLon >= lonHi;
}

} // namespace

// A cell whose answer changes inside it, while it is made. Cells with one
// answer all over take no memory: their slot holds the answer.
struct TimeZoneMap::Cell {
    // The sixteen children of a split node lie side by side, child (i, j) at 4 * i + j, with i
    // counting latitude and j longitude.
    std::vector<std::uint32_t> nodes;
    // Per list: its length, then box, class (a Hit, or kTest) and answer per polygon.
    std::vector<std::uint32_t> lists;
    // From a list's full contents to its offset in the lists, so that equal lists are stored once.
    std::map<std::vector<std::uint32_t>, std::uint32_t> listIndex; // while it is made
};

// The boxes reaching a row of cells, by cell, each list in file order.
struct TimeZoneMap::RowBoxes {
    // Column c owns ids[starts[c]] up to, but not including, ids[starts[c + 1]]; equal neighbours
    // mean an empty column.
    std::vector<std::uint32_t> starts; // one more than the cells
    std::vector<std::uint32_t> ids;
};

// A polygon that may matter to the node being built, with what is known of it there. buildNode
// hands each child its own candidates, with fewer edges the smaller the child is.
struct TimeZoneMap::Candidate {
    std::uint32_t box = 0;
    const Polygon* polygon = nullptr;
    std::vector<std::uint32_t> edges; // the edges (by first point) reaching the node
    // -1 while unknown, or when the polygon has to be tested at each target.
    int hit = -1; // the polygon's answer all over the node, when it has one
};

// The grid, made cell by cell on first use by whichever thread reaches a cell
// first; several threads make different cells at once. A cell is published
// whole, after the polygons it needs are decoded; two threads making the same
// cell make the same one, and the first published stays. Each polygon and
// each row's boxes are made once, by the first thread that needs them, while
// the others needing the same one wait.
struct TimeZoneMap::Lookups {
    // A slot is 0 while the cell is not made, odd when the whole cell has one answer (the index
    // shifted left by one, plus 1), and otherwise the address of a block this object owns. An
    // array of 32-bit words starts at an even address, so the low bit is free to tell the two
    // apart.
    std::unique_ptr<std::atomic<std::uintptr_t>[]> cells;
    // The targets a cell not made was asked for: they are tested against the
    // polygons reaching it until the cell is made for one more.
    std::unique_ptr<std::atomic<std::uint8_t>[]> asked;
    std::unique_ptr<std::once_flag[]> polygonOnce; // by box
    std::vector<std::unique_ptr<Polygon>> polygons; // by box
    std::unique_ptr<std::once_flag[]> rowOnce; // by row
    std::vector<std::unique_ptr<RowBoxes>> rowBoxes; // by row
    std::atomic<std::int64_t> decodeBudget = 0; // points still allowed to be decoded

    // Runs when the last shared owner lets go, so no thread can still be publishing a cell and
    // relaxed loads are enough. Odd slots hold no memory and are passed over.
    ~Lookups()
    {
        for (std::size_t i = 0; i < std::size_t(kGridSide) * kGridSide; ++i) {
            const std::uintptr_t slot = cells[i].load(std::memory_order_relaxed);
            if (slot && !(slot & 1))
                delete[] reinterpret_cast<const std::uint32_t*>(slot);
        }
    }
};

// Accepts 0 to 4, so kTest, which is 5, gives nothing here.
std::optional<TimeZoneMap::Hit> TimeZoneMap::hit(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return static_cast<Hit>(raw);
}

// Loads before handing the map out as const: a caller gets a map that passed every check in
// load(), or null.
std::shared_ptr<const TimeZoneMap> TimeZoneMap::fromData(const QByteArray& data)
{
    std::shared_ptr<TimeZoneMap> map(new TimeZoneMap);
    map->m_bytes = data;
    if (!map->load())
        return nullptr;
    return map;
}

std::shared_ptr<const TimeZoneMap> TimeZoneMap::fromFile(const QString& path)
{
    const std::optional<QByteArray> bytes = RegularFile::read(path, maxFileSize);
    if (!bytes)
        return nullptr;
    return fromData(*bytes);
}

// Reads a string at pos and moves pos past it. A length below 256 means the characters follow;
// from 256 up it is a reference, the value less 256 being an offset into the metadata. So 300
// points at offset 44, where a length and the characters stand, and pos moves past the number
// alone. Each character is stored with its top bit flipped.
std::optional<QString> TimeZoneMap::readString(std::int64_t& pos, bool allowReference) const
{
    const auto size = static_cast<std::size_t>(m_bytes.size());
    const auto length = readVarint(bytes(), size, pos);
    if (!length)
        return std::nullopt;
    std::uint64_t count = *length;
    std::int64_t at = pos;
    const bool inline_ = count < 256;
    if (!inline_) {
        // The header's strings are read before m_metadataOffset is known, so a reference there
        // cannot be resolved.
        if (!allowReference)
            return std::nullopt;
        const std::uint64_t offset = count - 256;
        if (offset >= size)
            return std::nullopt;
        at = m_metadataOffset + static_cast<std::int64_t>(offset);
        const auto referenced = readVarint(bytes(), size, at);
        // The referenced length is taken as a plain count, 256 included, so a reference cannot
        // lead to another and the reading ends after one step.
        if (!referenced || *referenced > 256)
            return std::nullopt;
        count = *referenced;
    }
    // The count is compared with the bytes left instead of being added to the position, so a huge
    // count cannot wrap round and pass.
    if (static_cast<std::uint64_t>(at) > size || count > size - static_cast<std::uint64_t>(at))
        return std::nullopt;
    QByteArray raw(static_cast<qsizetype>(count), Qt::Uninitialized);
    for (std::uint64_t i = 0; i < count; ++i)
        raw[qsizetype(i)] = static_cast<char>(bytes()[at + static_cast<std::int64_t>(i)] ^ 0x80);
    if (inline_)
        pos += static_cast<std::int64_t>(count);
    return QString::fromUtf8(raw);
}

// Parses the file front to back: fixed bytes, field names, notice, three section sizes, then the
// box table. The polygon points are not decoded here, so damage in them shows only when a lookup
// reaches the polygon.
bool TimeZoneMap::load()
{
    const qint64 length = m_bytes.size();
    // Must come first: bytes 0 to 6 are read below with no check of their own, so minFileSize has
    // to stay at 7 or more.
    if (length < minFileSize || length > maxFileSize)
        return false;
    const std::uint8_t* b = bytes();
    const auto size = static_cast<std::size_t>(length);
    if (b[0] != 'P' || b[1] != 'L' || b[2] != 'B')
        return false;
    if (b[3] != 'T' || b[4] != 1)
        return false;
    // The lower bound of 8 equals kGridBits and keeps m_gridShift from going negative; the upper
    // one keeps every coordinate of the square, and the sums made with it, inside 32 bits.
    if (b[5] < 8 || b[5] > 30)
        return false;
    if (b[6] < 1 || b[6] > 16)
        return false;
    m_precision = b[5];
    const int fieldCount = b[6];

    std::int64_t pos = 7;
    for (int i = 0; i < fieldCount; ++i) {
        const auto field = readString(pos, false);
        if (!field)
            return false;
        m_fieldNames.append(*field);
    }
    const auto notice = readString(pos, false);
    if (!notice)
        return false;
    m_notice = *notice;
    // The byte lengths of the box table, the metadata and the polygon data, which follow the
    // header in this order.
    std::uint64_t sizes[3];
    for (auto& s : sizes) {
        const auto value = readVarint(b, size, pos);
        // With each size below the file's length, the sum below cannot overflow.
        if (!value || *value >= static_cast<std::uint64_t>(length))
            return false;
        s = *value;
    }
    const std::int64_t headerEnd = pos;
    // The sections must fill the file exactly; a missing or an extra byte at the end refuses the
    // map.
    if (headerEnd + std::int64_t(sizes[0] + sizes[1] + sizes[2]) != length)
        return false;
    m_metadataOffset = headerEnd + std::int64_t(sizes[0]);
    m_metadataSize = std::int64_t(sizes[1]);
    m_dataOffset = m_metadataOffset + m_metadataSize;
    const auto dataSize = std::int64_t(sizes[2]);

    // Both offsets are stored as differences from the previous box, so the table can only be read
    // in order. The metadata difference is signed, while the data one only moves forward.
    std::int64_t meta = 0;
    std::int64_t data = 0;
    while (pos < m_metadataOffset) {
        std::int64_t coords[4];
        for (auto& c : coords) {
            const auto value = readVarint(b, size, pos);
            if (!value)
                return false;
            c = fromSignMagnitude(*value);
            if (!ZoneWalker::fitsInt32(c))
                return false;
        }
        const auto metaDelta = readVarint(b, size, pos);
        const auto dataDelta = readVarint(b, size, pos);
        if (!metaDelta || !dataDelta)
            return false;
        const std::int64_t dm = fromSignMagnitude(*metaDelta);
        // Checked before it is added, so the running offset cannot overflow on a wild value; the
        // sum is checked again below.
        if (dm >= m_metadataSize || -dm >= m_metadataSize)
            return false;
        meta += dm;
        if (*dataDelta >= static_cast<std::uint64_t>(dataSize))
            return false;
        data += std::int64_t(*dataDelta);
        if (meta < 0 || meta >= m_metadataSize || data < 0 || data >= dataSize)
            return false;
        m_boxes.push_back({ std::int32_t(coords[0]), std::int32_t(coords[1]), std::int32_t(coords[2]),
            std::int32_t(coords[3]), meta, data });
    }
    // readVarint is bounded by the whole file, not by the table, so a cut-off last box could read
    // on into the metadata. Then pos lands beyond the table's end and the map is refused.
    if (pos != m_metadataOffset || m_boxes.empty())
        return false;

    // Latitude bands, only over boxes in minLat order (what the early stop relies on).
    const bool sorted = std::is_sorted(
        m_boxes.begin(), m_boxes.end(), [](const Box& a, const Box& b) { return a.minLat < b.minLat; });
    if (sorted) {
        // Coordinates run from -half to half, both included. With a precision of 21, half is
        // 1,048,576 and the band shift 10, which gives 2048 bands of 1024 units and one more for
        // the value half itself.
        const std::int64_t half = std::int64_t(1) << (m_precision - 1);
        m_bandLow = -half;
        m_bandShift = std::max(0, m_precision + 1 - 12);
        const std::size_t bandCount = std::size_t((2 * half) >> m_bandShift) + 1;
        std::vector<std::vector<std::uint32_t>> bands(bandCount);
        // Bounds the memory of the bands, since a tall box is entered in each band it crosses.
        // Past the budget the bands stay empty, and the map then works without a grid.
        const std::size_t budget = 16 * m_boxes.size() + 65536;
        std::size_t entries = 0;
        bool fits = true;
        for (std::size_t i = 0; i < m_boxes.size() && fits; ++i) {
            const Box& box = m_boxes[i];
            const std::int64_t lo = std::max<std::int64_t>(box.minLat, -half);
            const std::int64_t hi = std::min<std::int64_t>(box.maxLat, half);
            if (lo > hi)
                continue;
            const std::size_t first = std::size_t((lo - m_bandLow) >> m_bandShift);
            const std::size_t last = std::size_t((hi - m_bandLow) >> m_bandShift);
            entries += last - first + 1;
            if (entries > budget) {
                fits = false;
                break;
            }
            // Boxes are entered by rising index, so each band keeps the file's order and with it
            // the rising minLat that walkedZone() needs for its early stop.
            for (std::size_t k = first; k <= last; ++k)
                bands[k].push_back(std::uint32_t(i));
        }
        if (fits)
            m_bands = std::move(bands);
    }
    // The grid needs the bands: it takes the boxes of a cell from them.
    if (!m_bands.empty()) {
        // With a precision of 21 a cell is 2^13 = 8192 units wide and a strip 2^7 = 128. The
        // strips are what decoded polygons list their edges by, so decoding and testing must use
        // the same shift.
        m_gridShift = m_precision - kGridBits;
        m_stripShift = std::max(0, m_gridShift - 6);
        // The answers: every zone record a box refers to, by offset.
        for (const Box& box : m_boxes)
            m_answerRecords.push_back(box.meta);
        // Sorted and without repeats, because answerOf() finds a record by binary search.
        std::sort(m_answerRecords.begin(), m_answerRecords.end());
        m_answerRecords.erase(
            std::unique(m_answerRecords.begin(), m_answerRecords.end()), m_answerRecords.end());
        m_answers.reserve(m_answerRecords.size() + 1);
        // Index 0 means "no zone", so the record at position r has its answer at r + 1. A record
        // whose name cannot be read also holds nothing.
        m_answers.push_back(std::nullopt);
        for (const std::int64_t meta : m_answerRecords)
            m_answers.push_back(name(meta));
        // Stored last: lookups that find this pointer set rely on the bands, shifts and answers
        // made above.
        m_lookups.store(freshLookups());
    }
    return true;
}

// The arrays start zeroed, which marks each cell as not made and not asked for. All containers get
// their final size here, so threads can fill different entries without anything moving under them.
std::shared_ptr<TimeZoneMap::Lookups> TimeZoneMap::freshLookups() const
{
    auto lookups = std::make_shared<Lookups>();
    lookups->cells = std::make_unique<std::atomic<std::uintptr_t>[]>(std::size_t(kGridSide) * kGridSide);
    lookups->asked = std::make_unique<std::atomic<std::uint8_t>[]>(std::size_t(kGridSide) * kGridSide);
    lookups->polygonOnce = std::make_unique<std::once_flag[]>(m_boxes.size());
    lookups->polygons.resize(m_boxes.size());
    lookups->rowOnce = std::make_unique<std::once_flag[]>(kGridSide);
    lookups->rowBoxes.resize(kGridSide);
    // A file of 10,000,000 bytes may have 11,048,576 points decoded; from 32,505,856 bytes up the
    // cap decides.
    lookups->decodeBudget.store(std::min(kDecodeCap, std::int64_t(m_bytes.size()) + kDecodeAllowance));
    return lookups;
}

// Drops the made cells and decoded polygons by putting an empty set in place. Lookups under way
// and living Readers hold their own reference, so the old set is freed when the last of them ends.
// A map without a grid keeps its null pointer, which is what sends lookups to the walk.
void TimeZoneMap::letGoOfLookups() const
{
    if (m_lookups.load())
        m_lookups.store(freshLookups());
}

std::size_t TimeZoneMap::decodedPolygons() const
{
    const std::shared_ptr<Lookups> lookups = m_lookups.load();
    if (!lookups)
        return 0;
    return std::size_t(std::count_if(lookups->polygons.begin(), lookups->polygons.end(),
        [](const std::unique_ptr<Polygon>& p) { return p != nullptr; }));
}

TimeZoneMap::~TimeZoneMap() = default;

// Decodes every point of one polygon from the file's bytes, keeping nothing; one damaged step
// discards the points already read.
std::optional<std::vector<std::pair<std::int32_t, std::int32_t>>> TimeZoneMap::points(const Box& box) const
{
    ZoneWalker walker { bytes(), std::size_t(m_bytes.size()), m_dataOffset, m_dataOffset + box.data };
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (;;) {
        const auto step = walker.next();
        if (step == ZoneWalker::damaged)
            return std::nullopt;
        if (step == ZoneWalker::end)
            return out;
        out.emplace_back(walker.lat, walker.lon);
    }
}

// Follows the polygon round the target and counts quarter turns: a step to the next quadrant adds
// one, a step back takes one off. One full turn makes 4 or -4, and the sign tells an area of the
// zone from one cut out of it. No closing edge is added here, so the count comes to whole turns
// only if the walk ends in the quadrant where it began.
std::optional<TimeZoneMap::Hit> TimeZoneMap::pointInPolygon(
    const Box& box, std::int32_t lat, std::int32_t lon) const
{
    ZoneWalker walker { bytes(), std::size_t(m_bytes.size()), m_dataOffset, m_dataOffset + box.data };
    int winding = 0;
    bool havePrevious = false;
    int previousQuadrant = 0;
    std::int32_t previousLat = 0;
    std::int32_t previousLon = 0;
    for (;;) {
        const auto step = walker.next();
        if (step == ZoneWalker::damaged)
            return std::nullopt;
        if (step == ZoneWalker::end)
            break;
        const std::int32_t pLat = walker.lat;
        const std::int32_t pLon = walker.lon;
        if (pLat == lat && pLon == lon)
            return Hit::onVertex;
        const int q = quadrant(pLat, pLon, lat, lon);
        if (havePrevious) {
            bool jumped = false;
            if (q == previousQuadrant) {
            } else if (q == (previousQuadrant + 1) % 4) {
                ++winding;
            } else if ((q + 1) % 4 == previousQuadrant) {
                --winding;
            } else {
                jumped = true;
            }
            // An edge along one axis can be compared exactly. If it jumps to the opposite quadrant
            // it has to pass through the target. Taking these edges first also leaves both
            // differences below nonzero, so neither division meets a zero.
            const bool straight = pLat == previousLat || pLon == previousLon;
            if (straight) {
                const bool inside = lat >= std::min(pLat, previousLat) && lat <= std::max(pLat, previousLat)
                    && lon >= std::min(pLon, previousLon) && lon <= std::max(pLon, previousLon);
                if (inside || jumped)
                    return Hit::onSegment;
            } else if (jumped) {
                // The edge passes between opposite quadrants, so which side of the target it takes
                // decides between +2 and -2. x is the longitude where it crosses the target's
                // latitude. From (-10, -10) to (10, 30), latitude first, with the target at (0,
                // 0): a is 0.5 and x is 10, so s is -2 and, the edge ending above the target, the
                // count rises by 2.
                const double a = (double(pLat) - double(previousLat)) / (double(pLon) - double(previousLon));
                const double x = (double(lat) - double(pLat) + a * double(pLon)) / a;
                // Within one unit of the crossing the target counts as on the edge. buildCell()
                // and buildNode() widen edges by the same unit, and the two must stay in step.
                if (double(lon) - 1 <= x && x <= double(lon) + 1)
                    return Hit::onSegment;
                const int s = double(lon) > x ? 2 : -2;
                if (pLat < lat)
                    winding += s;
                else
                    winding -= s;
            }
        }
        havePrevious = true;
        previousQuadrant = q;
        previousLat = pLat;
        previousLon = pLon;
    }
    switch (winding) {
    case -4:
        return Hit::inZone;
    case 4:
        return Hit::inExcluded;
    case 0:
        return Hit::notInZone;
    default:
        // Any other total is no single full turn, and is answered as a place on the boundary.
        return Hit::onSegment;
    }
}

// Joins the first two fields of the record, read one after the other from its start; further
// fields are ignored. An unreadable field or an empty result gives nothing.
std::optional<QString> TimeZoneMap::name(std::int64_t meta) const
{
    std::int64_t pos = m_metadataOffset + meta;
    QString joined;
    for (int i = 0; i < std::min<int>(int(m_fieldNames.size()), 2); ++i) {
        const auto part = readString(pos, true);
        if (!part)
            return std::nullopt;
        joined += *part;
    }
    if (joined.isEmpty())
        return std::nullopt;
    return joined;
}

// Gives the metadata offset of the winning record, not its name. One damaged polygon whose box
// holds the target leaves the whole lookup without an answer, even when others were already hit.
std::optional<std::int64_t> TimeZoneMap::walkedZone(std::int32_t lat, std::int32_t lon) const
{
    std::vector<Found<std::int64_t>> found;
    auto test = [&](const Box& box) -> bool {
        if (box.minLat <= lat && lat <= box.maxLat && box.minLon <= lon && lon <= box.maxLon) {
            const auto h = pointInPolygon(box, lat, lon);
            if (!h)
                return false;
            if (*h != Hit::notInZone)
                found.push_back({ box.meta, *h });
        }
        return true;
    };
    if (!m_bands.empty()) {
        const auto band = std::size_t((std::int64_t(lat) - m_bandLow) >> m_bandShift);
        for (const std::uint32_t i : m_bands[std::min(band, m_bands.size() - 1)]) {
            const Box& box = m_boxes[i];
            // In a band the boxes rise by minLat, so none after this one can hold the target.
            if (box.minLat > lat)
                break;
            if (!test(box))
                return std::nullopt;
        }
    } else {
        for (const Box& box : m_boxes) {
            if (box.minLat > lat)
                break;
            if (!test(box))
                return std::nullopt;
        }
    }
    return winner(found.data(), found.size());
}

std::optional<QString> TimeZoneMap::zoneByWalking(double latitude, double longitude) const
{
    // The finite checks are needed beside the range checks: a NaN is not greater than 90 and would
    // otherwise reach the conversion to an integer.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90
        || std::fabs(longitude) > 180)
        return std::nullopt;
    const auto lat = std::int32_t(ZoneDetectCoding::toFixed(latitude, 90, m_precision));
    const auto lon = std::int32_t(ZoneDetectCoding::toFixed(longitude, 180, m_precision));
    const auto record = walkedZone(lat, lon);
    if (!record)
        return std::nullopt;
    return name(*record);
}

std::optional<QString> TimeZoneMap::zone(double latitude, double longitude) const
{
    m_zonesAsked.fetch_add(1, std::memory_order_relaxed);
    // The local reference keeps this set alive through the lookup, even if letGoOfLookups()
    // replaces it meanwhile.
    const std::shared_ptr<Lookups> lookups = m_lookups.load(std::memory_order_acquire);
    return zoneWith(lookups.get(), latitude, longitude);
}

// Takes the lookups once for all its calls, which spares each of them the shared pointer's atomic
// traffic. It goes on using that set after letGoOfLookups() has replaced it in the map.
TimeZoneMap::Reader::Reader(const TimeZoneMap& map)
    : m_map(map)
    , m_lookups(map.m_lookups.load(std::memory_order_acquire))
{
}

TimeZoneMap::Reader::~Reader()
{
    // The count is added in one go at the end, so the map's total leaves out a Reader's lookups
    // while it lives. The map must outlive the Reader for this.
    m_map.m_zonesAsked.fetch_add(m_asked, std::memory_order_relaxed);
}

std::optional<QString> TimeZoneMap::Reader::zone(double latitude, double longitude) const
{
    ++m_asked;
    return m_map.zoneWith(m_lookups.get(), latitude, longitude);
}

// The path shared by zone() and Reader. The caller keeps the lookups alive; null stands for a map
// without a grid.
std::optional<QString> TimeZoneMap::zoneWith(Lookups* lookups, double latitude, double longitude) const
{
    if (!lookups)
        return zoneByWalking(latitude, longitude);
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90
        || std::fabs(longitude) > 180)
        return std::nullopt;
    const auto lat = std::int32_t(ZoneDetectCoding::toFixed(latitude, 90, m_precision));
    const auto lon = std::int32_t(ZoneDetectCoding::toFixed(longitude, 180, m_precision));

    const std::int64_t half = std::int64_t(1) << (m_precision - 1);
    // The value half would land one past the last row and is drawn back into it. With a precision
    // of 21, latitude 0 gives (0 + 1,048,576) >> 13 = row 128, while half gives 256, cut to 255.
    const std::int64_t row = std::min<std::int64_t>((lat + half) >> m_gridShift, kGridSide - 1);
    const std::int64_t column = std::min<std::int64_t>((lon + half) >> m_gridShift, kGridSide - 1);
    const std::size_t index = std::size_t(row * kGridSide + column);
    // Pairs with the release in makeCell(): whoever sees the slot also sees the block and the
    // polygons it lists.
    std::uintptr_t slot = lookups->cells[index].load(std::memory_order_acquire);
    if (!slot) {
        // Places spread over the world ask most cells a few times: making a
        // cell costs about as much as testing its polygons at twenty targets.
        std::atomic<std::uint8_t>& asked = lookups->asked[index];
        // Threads may pass this test together and carry the count a little beyond the limit. That
        // only shifts the moment the cell is made; both ways give the same answer.
        if (asked.load(std::memory_order_relaxed) < targetsBeforeCell) {
            asked.fetch_add(1, std::memory_order_relaxed);
            return zoneInCell(*lookups, std::size_t(row), std::size_t(column), lat, lon);
        }
        slot = makeCell(*lookups, index);
    }
    if (slot & 1)
        return m_answers[slot >> 1];
    // A made cell in one block: where its lists start, its own node, its other nodes, its lists.
    const auto* block = reinterpret_cast<const std::uint32_t*>(slot);
    const std::uint32_t* nodes = block + 2;
    std::int64_t latLo = -half + (row << m_gridShift);
    std::int64_t lonLo = -half + (column << m_gridShift);
    int shift = m_gridShift;
    std::uint32_t node = block[1];
    // Each step down splits the node by four along both axes. At a cell shift of 13, a latitude
    // 5000 units into the cell takes child row 5000 >> 11 = 2, which leaves 904, then 904 >> 9 =
    // 1. The limit of 3 catches the value half, which lies one unit past the regular size of the
    // last row or column.
    while ((node & kTagMask) == kChildren) {
        shift -= 2;
        const std::int64_t i = std::min<std::int64_t>((lat - latLo) >> shift, 3);
        const std::int64_t j = std::min<std::int64_t>((lon - lonLo) >> shift, 3);
        latLo += i << shift;
        lonLo += j << shift;
        node = nodes[(node & ~kTagMask) + std::size_t(4 * i + j)];
    }
    if ((node & kTagMask) == kAnswer)
        return m_answers[node & ~kTagMask];

    // block[0] is where the lists begin and the payload is the offset from there. The first word
    // is the number of polygons, with three words for each.
    const std::uint32_t* entry = block + block[0] + (node & ~kTagMask);
    const std::uint32_t count = *entry++;
    QVarLengthArray<Found<std::uint32_t>, 32> found;
    for (std::uint32_t k = 0; k < count; ++k, entry += 3) {
        Hit h = Hit(entry[1]);
        if (entry[1] == kTest) {
            const Box& box = m_boxes[entry[0]];
            // A polygon to be tested may have a box covering just part of the node, so the box is
            // checked again. Those listed with a fixed class have a box that holds the node whole
            // and need no check.
            if (!(box.minLat <= lat && lat <= box.maxLat && box.minLon <= lon && lon <= box.maxLon))
                continue;
            // Published before the cell that lists it.
            const auto tested = hitAt(box, *lookups->polygons[entry[0]], lat, lon);
            if (!tested)
                return std::nullopt;
            h = *tested;
        }
        if (h != Hit::notInZone)
            found.append({ entry[2], h });
    }
    // Here the hits carry answer numbers, in walkedZone() record offsets. The numbers rise with
    // the offsets, one for each, so both compare alike.
    const auto answer = winner(found.data(), std::size_t(found.size()));
    return answer ? m_answers[*answer] : std::nullopt;
}

// A polygon marked `walk` is tested straight from the file's bytes; the others through their
// decoded edges, strip by strip.
std::optional<TimeZoneMap::Hit> TimeZoneMap::hitAt(
    const Box& box, const Polygon& polygon, std::int32_t lat, std::int32_t lon) const
{
    if (polygon.walk)
        return pointInPolygon(box, lat, lon);
    return polygon.hit(lat, lon, m_stripShift);
}

// Answers one target without making the cell. Only polygons whose box holds the target are
// decoded, and they remain in the lookups for later targets and for the cell itself.
std::optional<QString> TimeZoneMap::zoneInCell(
    Lookups& lookups, std::size_t row, std::size_t column, std::int32_t lat, std::int32_t lon) const
{
    // The boxes reaching the cell in file order, as a made cell lists them.
    const RowBoxes& boxes = rowBoxes(lookups, row);
    QVarLengthArray<Found<std::uint32_t>, 32> found;
    for (std::uint32_t e = boxes.starts[column]; e < boxes.starts[column + 1]; ++e) {
        const std::uint32_t id = boxes.ids[e];
        const Box& box = m_boxes[id];
        if (!(box.minLat <= lat && lat <= box.maxLat && box.minLon <= lon && lon <= box.maxLon))
            continue;
        const auto h = hitAt(box, polygon(lookups, id), lat, lon);
        if (!h)
            return std::nullopt;
        if (*h != Hit::notInZone)
            found.append({ answerOf(box.meta), *h });
    }
    const auto answer = winner(found.data(), std::size_t(found.size()));
    return answer ? m_answers[*answer] : std::nullopt;
}

std::size_t TimeZoneMap::madeCells() const
{
    const std::shared_ptr<Lookups> lookups = m_lookups.load();
    if (!lookups)
        return 0;
    std::size_t made = 0;
    for (std::size_t i = 0; i < std::size_t(kGridSide) * kGridSide; ++i)
        made += lookups->cells[i].load(std::memory_order_relaxed) != 0;
    return made;
}

// Builds without a lock and then tries to change the slot from 0 to the result. When another
// thread was faster, the exchange fails and puts that thread's slot into `published`.
std::uintptr_t TimeZoneMap::makeCell(Lookups& lookups, std::size_t index) const
{
    const std::uintptr_t made = buildCell(lookups, index);
    std::uintptr_t published = 0;
    // Has to be the strong form: a weak one may fail while the slot is still 0, and this would
    // then delete its own block and return 0 as a made cell.
    if (lookups.cells[index].compare_exchange_strong(
            published, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    // Another thread made the same cell first: its copy is the one in use.
    if (!(made & 1))
        delete[] reinterpret_cast<const std::uint32_t*>(made);
    return published;
}

// Threads asking for the same polygon wait for one decoding, while other polygons go on
// undisturbed. The reference is valid as long as the lookups are.
const TimeZoneMap::Polygon& TimeZoneMap::polygon(Lookups& lookups, std::uint32_t box) const
{
    std::call_once(lookups.polygonOnce[box], [this, &lookups, box] { decodePolygon(lookups, box); });
    return *lookups.polygons[box];
}

// The point budget is shared by all polygons of these lookups, so it is passed on as the one
// atomic counter.
void TimeZoneMap::decodePolygon(Lookups& lookups, std::uint32_t box) const
{
    lookups.polygons[box] = ZonePolygon::decode(
        ZoneWalker { bytes(), std::size_t(m_bytes.size()), m_dataOffset, m_dataOffset + m_boxes[box].data },
        lookups.decodeBudget, m_stripShift);
}

// With records at 0, 40 and 95, offset 40 gives 2. The offset must be one a box refers to; any
// other would get the number of the next record.
std::uint32_t TimeZoneMap::answerOf(std::int64_t meta) const
{
    const auto it = std::lower_bound(m_answerRecords.begin(), m_answerRecords.end(), meta);
    return std::uint32_t(it - m_answerRecords.begin()) + 1;
}

const TimeZoneMap::RowBoxes& TimeZoneMap::rowBoxes(Lookups& lookups, std::size_t row) const
{
    std::call_once(lookups.rowOnce[row], [this, &lookups, row] { makeRowBoxes(lookups, row); });
    return *lookups.rowBoxes[row];
}

// Collects the boxes reaching the row from its bands, then deals them out to columns in two
// passes: one counts, the other fills.
void TimeZoneMap::makeRowBoxes(Lookups& lookups, std::size_t row) const
{
    auto slot = std::make_unique<RowBoxes>();
    const std::int64_t half = std::int64_t(1) << (m_precision - 1);
    const std::int64_t size = std::int64_t(1) << m_gridShift;
    const std::int64_t latLo = -half + std::int64_t(row) * size;
    // The last row is one unit taller, so that the value half belongs to it.
    const std::int64_t latHi = row == kGridSide - 1 ? half : latLo + size - 1;
    std::vector<std::uint32_t> ids;
    const std::size_t firstBand = std::size_t((latLo - m_bandLow) >> m_bandShift);
    const std::size_t lastBand
        = std::min(std::size_t((latHi - m_bandLow) >> m_bandShift), m_bands.size() - 1);
    for (std::size_t b = firstBand; b <= lastBand; ++b) {
        for (const std::uint32_t i : m_bands[b]) {
            const Box& box = m_boxes[i];
            if (box.minLon <= box.maxLon && boxMeets(box, latLo, latHi, -half, half))
                ids.push_back(i);
        }
    }
    // A box crossing several bands was collected once from each. Sorting by index brings back the
    // file's order and puts the repeats together.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    auto columnOf = [&](std::int64_t lon) {
        // A box may reach beyond the coordinate square, so its columns are held within the grid.
        return std::size_t(std::clamp<std::int64_t>((lon + half) >> m_gridShift, 0, kGridSide - 1));
    };
    std::vector<std::uint32_t>& starts = slot->starts;
    starts.assign(kGridSide + 1, 0);
    for (const std::uint32_t i : ids) {
        // Each count goes one place to the right, so that the running sum turns counts into
        // starts: 2, 0 and 3 boxes become 0, 2, 2, 5.
        for (std::size_t c = columnOf(m_boxes[i].minLon); c <= columnOf(m_boxes[i].maxLon); ++c)
            ++starts[c + 1];
    }
    for (std::size_t c = 0; c < std::size_t(kGridSide); ++c)
        starts[c + 1] += starts[c];
    slot->ids.resize(starts[kGridSide]);
    // A moving copy of the starts: each column's next free place, while the starts themselves stay
    // as they are.
    std::vector<std::uint32_t> fill(starts.begin(), starts.end() - 1);
    for (const std::uint32_t i : ids) {
        for (std::size_t c = columnOf(m_boxes[i].minLon); c <= columnOf(m_boxes[i].maxLon); ++c)
            slot->ids[fill[c]++] = i;
    }
    lookups.rowBoxes[row] = std::move(slot);
}

// Finds the polygons and edges that reach the cell, has buildNode() make the tree, then packs it
// into a slot value. A block made here belongs to the caller until makeCell() publishes or deletes
// it.
std::uintptr_t TimeZoneMap::buildCell(Lookups& lookups, std::size_t index) const
{
    const std::int64_t half = std::int64_t(1) << (m_precision - 1);
    const std::int64_t size = std::int64_t(1) << m_gridShift;
    const std::int64_t row = std::int64_t(index) / kGridSide;
    const std::int64_t column = std::int64_t(index) % kGridSide;
    const std::int64_t latLo = -half + row * size;
    const std::int64_t latHi = row == kGridSide - 1 ? half : latLo + size - 1;
    const std::int64_t lonLo = -half + column * size;
    const std::int64_t lonHi = column == kGridSide - 1 ? half : lonLo + size - 1;

    // The boxes reaching the cell, in file order. A box holding no point (its
    // minimum above its maximum) is never tested and is left out.
    const RowBoxes& rowBoxes = this->rowBoxes(lookups, std::size_t(row));
    std::vector<std::uint32_t> ids;
    for (std::uint32_t e = rowBoxes.starts[std::size_t(column)]; e < rowBoxes.starts[std::size_t(column) + 1];
         ++e) {
        if (boxMeets(m_boxes[rowBoxes.ids[e]], latLo, latHi, lonLo, lonHi))
            ids.push_back(rowBoxes.ids[e]);
    }

    // Each polygon with its edges that reach the cell (their box, one unit
    // wider, meets it), found through the strips the cell spans.
    std::vector<Candidate> candidates;
    candidates.reserve(ids.size());
    for (const std::uint32_t id : ids) {
        Candidate& candidate = candidates.emplace_back();
        candidate.box = id;
        candidate.polygon = &polygon(lookups, id);
        const Polygon& p = *candidate.polygon;
        // The extra unit takes in targets just beside a sloping edge, which pointInPolygon() still
        // counts as on it.
        auto reaches = [&](std::size_t k, std::size_t next) {
            const std::int64_t aLat = p.lat(k), aLon = p.lon(k);
            const std::int64_t bLat = p.lat(next), bLon = p.lon(next);
            return std::min(aLat, bLat) - 1 <= latHi && std::max(aLat, bLat) + 1 >= latLo
                && std::min(aLon, bLon) - 1 <= lonHi && std::max(aLon, bLon) + 1 >= lonLo;
        };
        // It has no edge list to look through; buildNode() treats such a polygon as one to test in
        // every node it reaches.
        if (p.walk)
            continue;
        // A single point has no edge, so it stands as edge 0 with both ends the same.
        if (p.count == 1) {
            if (reaches(0, 0))
                candidate.edges.push_back(0);
            continue;
        }
        const std::int64_t strips = std::int64_t(p.stripStarts.size()) - 1;
        // Strips count from the polygon's own base latitude, so the cell's range is moved to that
        // base and cut to the strips there are.
        const std::int64_t s0 = std::max<std::int64_t>((latLo - 1 - p.baseLat) >> m_stripShift, 0);
        const std::int64_t s1 = std::min<std::int64_t>((latHi + 1 - p.baseLat) >> m_stripShift, strips - 1);
        for (std::int64_t strip = s0; strip <= s1; ++strip) {
            for (std::uint32_t e = p.stripStarts[std::size_t(strip)];
                 e < p.stripStarts[std::size_t(strip) + 1]; ++e) {
                const std::uint32_t k = p.narrowEdges.empty() ? p.wideEdges[e] : p.narrowEdges[e];
                // An edge is listed in every strip it spans: taken in the first one here.
                const std::int64_t first
                    = (std::int64_t(std::min(p.lat(k), p.lat(k + 1))) - p.baseLat) >> m_stripShift;
                // An edge spanning strips 3 to 6, in a cell that starts at strip 4, is taken at
                // max(4, 3) = 4 and passed over in 5 and 6.
                if (strip == std::max(s0, first) && reaches(k, k + 1))
                    candidate.edges.push_back(k);
            }
        }
    }

    auto cell = std::make_unique<Cell>();
    const std::uint32_t root = buildNode(*cell, m_gridShift, latLo, latHi, lonLo, lonHi, candidates);
    // One answer for the whole cell goes into the slot itself: answer 7 becomes 15.
    if ((root & kTagMask) == kAnswer)
        return (std::uintptr_t(root) << 1) | 1;
    const std::size_t listsAt = 2 + cell->nodes.size();
    auto* block = new std::uint32_t[listsAt + cell->lists.size()];
    block[0] = std::uint32_t(listsAt);
    block[1] = root;
    std::copy(cell->nodes.begin(), cell->nodes.end(), block + 2);
    std::copy(cell->lists.begin(), cell->lists.end(), block + listsAt);
    return reinterpret_cast<std::uintptr_t>(block);
}

// Returns the node's tagged word and appends what lies below it to the cell. It settles the node
// with one answer if it can, else splits it, and at the smallest size writes a list. The bounds
// are inclusive.
std::uint32_t TimeZoneMap::buildNode(Cell& cell, int shift, std::int64_t latLo, std::int64_t latHi,
    std::int64_t lonLo, std::int64_t lonHi, std::vector<Candidate>& candidates) const
{
    // A polygon whose box holds the node and none of whose edges reach it gives
    // one answer all over the node: the winding number cannot change there and
    // nothing touches the boundary.
    // Where the box holds only part of the node, that answer is the same as
    // the untested part's when it is "not in the zone".
    bool uniform = true;
    for (Candidate& candidate : candidates) {
        if (!candidate.polygon->walk && candidate.edges.empty()) {
            // One corner speaks for the whole node, as the answer is the same all over it. A
            // result found for the parent is handed down and not worked out again.
            if (candidate.hit < 0)
                candidate.hit
                    = int(candidate.polygon->hit(std::int32_t(latLo), std::int32_t(lonLo), m_stripShift));
            if (Hit(candidate.hit) == Hit::notInZone
                || boxHolds(m_boxes[candidate.box], latLo, latHi, lonLo, lonHi))
                continue;
        }
        // Cleared even when the corner gave a hit: the box covers just part of the node, so that
        // hit does not hold for the rest.
        candidate.hit = -1;
        uniform = false;
    }
    if (uniform) {
        std::vector<Found<std::int64_t>> found;
        for (const Candidate& candidate : candidates) {
            if (Hit(candidate.hit) != Hit::notInZone)
                found.push_back({ m_boxes[candidate.box].meta, Hit(candidate.hit) });
        }
        // When winner() picks no record, the node gets answer 0, the entry for no zone.
        const auto record = winner(found.data(), found.size());
        return kAnswer | (record ? answerOf(*record) : 0);
    }
    // With a cell shift of 13 the smallest node has shift 9, so nodes go 8192, 2048, 512 units. A
    // cell shift below 2 allows no split at all.
    const int minShift = std::max(0, m_gridShift - 2 * kSplitLevels);
    if (shift - 2 >= minShift) {
        const int childShift = shift - 2;
        // All sixteen places are taken before any child is built, so they stay together while
        // deeper nodes are appended behind them.
        const std::size_t first = cell.nodes.size();
        cell.nodes.resize(first + 16, kAnswer);
        const std::int64_t childSize = std::int64_t(1) << childShift;
        auto latBounds = [&](std::int64_t i) {
            // The last child ends where its parent does, which carries the extra unit of the last
            // row and column down the tree.
            return std::pair { latLo + i * childSize, i == 3 ? latHi : latLo + (i + 1) * childSize - 1 };
        };
        auto lonBounds = [&](std::int64_t j) {
            return std::pair { lonLo + j * childSize, j == 3 ? lonHi : lonLo + (j + 1) * childSize - 1 };
        };
        // The children's polygons, each edge handed to the children it reaches.
        std::vector<Candidate> children[16];
        for (const Candidate& candidate : candidates) {
            // Where this polygon stands in each child's list, or -1 if its box misses the child.
            // The edges below are dealt out through it.
            int at[16];
            for (std::int64_t i = 0; i < 4; ++i) {
                const auto [cLatLo, cLatHi] = latBounds(i);
                for (std::int64_t j = 0; j < 4; ++j) {
                    const auto [cLonLo, cLonHi] = lonBounds(j);
                    std::vector<Candidate>& list = children[4 * i + j];
                    at[4 * i + j] = -1;
                    if (!boxMeets(m_boxes[candidate.box], cLatLo, cLatHi, cLonLo, cLonHi))
                        continue;
                    at[4 * i + j] = int(list.size());
                    Candidate& child = list.emplace_back();
                    child.box = candidate.box;
                    child.polygon = candidate.polygon;
                    child.hit = candidate.hit;
                }
            }
            const Polygon& p = *candidate.polygon;
            auto childOf = [&](std::int64_t v, std::int64_t lo, std::int64_t hi) {
                // The value is first brought into the node, so an edge running out beyond it
                // counts for the outermost child on that side.
                return std::clamp<std::int64_t>((std::clamp(v, lo, hi) - lo) >> childShift, 0, 3);
            };
            for (const std::uint32_t k : candidate.edges) {
                // For a single-point polygon this gives the point itself again instead of reading
                // past the end.
                const std::size_t next = std::min<std::size_t>(k + 1, p.count - 1);
                const std::int64_t aLat = p.lat(k), aLon = p.lon(k);
                const std::int64_t bLat = p.lat(next), bLon = p.lon(next);
                const std::int64_t i0 = childOf(std::min(aLat, bLat) - 1, latLo, latHi);
                const std::int64_t i1 = childOf(std::max(aLat, bLat) + 1, latLo, latHi);
                const std::int64_t j0 = childOf(std::min(aLon, bLon) - 1, lonLo, lonHi);
                const std::int64_t j1 = childOf(std::max(aLon, bLon) + 1, lonLo, lonHi);
                for (std::int64_t i = i0; i <= i1; ++i) {
                    for (std::int64_t j = j0; j <= j1; ++j) {
                        if (at[4 * i + j] >= 0)
                            children[4 * i + j][std::size_t(at[4 * i + j])].edges.push_back(k);
                    }
                }
            }
        }
        for (std::int64_t i = 0; i < 4; ++i) {
            const auto [cLatLo, cLatHi] = latBounds(i);
            for (std::int64_t j = 0; j < 4; ++j) {
                const auto [cLonLo, cLonHi] = lonBounds(j);
                const std::uint32_t node
                    = buildNode(cell, childShift, cLatLo, cLatHi, cLonLo, cLonHi, children[4 * i + j]);
                // Written through the index, since building the child may have grown the vector
                // and moved its contents.
                cell.nodes[first + std::size_t(4 * i + j)] = node;
                // Frees the child's edges at once, before its siblings are built; clear() would
                // keep the memory.
                std::vector<Candidate>().swap(children[4 * i + j]);
            }
        }
        return kChildren | std::uint32_t(first);
    }
    // The first word counts the polygons: two of them make a list of seven words. A polygon known
    // to miss the whole node is left out.
    std::vector<std::uint32_t> list { 0 };
    for (const Candidate& candidate : candidates) {
        if (candidate.hit >= 0 && Hit(candidate.hit) == Hit::notInZone)
            continue;
        list.push_back(candidate.box);
        list.push_back(candidate.hit >= 0 ? std::uint32_t(candidate.hit) : kTest);
        list.push_back(answerOf(m_boxes[candidate.box].meta));
        ++list[0];
    }
    // Neighbouring nodes along one border mostly share their list.
    const auto [it, added] = cell.listIndex.try_emplace(std::move(list), std::uint32_t(cell.lists.size()));
    if (added)
        cell.lists.insert(cell.lists.end(), it->first.begin(), it->first.end());
    return kList | it->second;
}

// Reads each record once, however many boxes share it. One unreadable name makes the whole result
// nothing, so a set that is returned is complete.
std::optional<QSet<QString>> TimeZoneMap::zoneNames() const
{
    QSet<QString> names;
    QSet<std::int64_t> seen;
    for (const Box& box : m_boxes) {
        if (seen.contains(box.meta))
            continue;
        seen.insert(box.meta);
        const auto n = name(box.meta);
        if (!n)
            return std::nullopt;
        names.insert(*n);
    }
    return names;
}

} // namespace vt
