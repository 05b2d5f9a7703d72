#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vt {

struct ZonePolygon;

// A boundary map: the polygons of the world's time zones with their zone
// names, loaded whole and validated before use. Immutable once made, so one
// map answers lookups from several threads at once. Lookups go through a grid
// of cells, each built once it was asked for targetsBeforeCell targets (those
// test the polygons reaching the cell): a cell wholly inside one answer gives
// it at once, the others test only the polygons that reach them, decoded once.
class TimeZoneMap {
public:
    TimeZoneMap(const TimeZoneMap&) = delete;
    TimeZoneMap& operator=(const TimeZoneMap&) = delete;
    ~TimeZoneMap();

    static constexpr qint64 maxFileSize = 67108864;
    static constexpr qint64 minFileSize = 16;
    static constexpr std::int64_t maxWalkSteps = 2000000;
    static constexpr int targetsBeforeCell = 16;

    struct Box {
        std::int32_t minLat = 0;
        std::int32_t minLon = 0;
        std::int32_t maxLat = 0;
        std::int32_t maxLon = 0;
        std::int64_t meta = 0; // record offset within the metadata section
        std::int64_t data = 0; // polygon offset within the data section
    };

    // The answer of one polygon test.
    enum class Hit { notInZone = 0, inZone = 1, inExcluded = 2, onVertex = 3, onSegment = 4 };
    static std::optional<Hit> hit(int raw);

    // Nothing when any rule of the layout is broken.
    static std::shared_ptr<const TimeZoneMap> fromData(const QByteArray& data);
    // Nothing when the file's size is not available or above the limit, or it cannot be read.
    static std::shared_ptr<const TimeZoneMap> fromFile(const QString& path);

    // The zone name at a coordinate in degrees; nothing when no zone holds it,
    // the coordinate is invalid or the polygons met are damaged.
    std::optional<QString> zone(double latitude, double longitude) const;

    // Many lookups of one thread in a row, with the answers of zone(): the
    // grid is taken once for them all, where each zone() takes it anew, and
    // threads looking up side by side queued for that. A reader keeps the
    // grid it took while it lives, also when the map lets go of it.
    class Reader;

    // The same answer found the plain way: every polygon in reach walked from
    // its bytes. What zone() must always agree with.
    std::optional<QString> zoneByWalking(double latitude, double longitude) const;
    // Every zone name some box refers to; nothing when one of them cannot be read.
    std::optional<QSet<QString>> zoneNames() const;

    int precision() const { return m_precision; }
    const QStringList& fieldNames() const { return m_fieldNames; }
    const QString& notice() const { return m_notice; }
    const std::vector<Box>& boxes() const { return m_boxes; }
    qint64 metadataOffset() const { return m_metadataOffset; }
    qint64 dataOffset() const { return m_dataOffset; }

    // The test of one box's polygon at a fixed-point target; nothing on damage.
    std::optional<Hit> pointInPolygon(const Box& box, std::int32_t lat, std::int32_t lon) const;
    // The polygon's points as the walk produces them (closing point included);
    // nothing on damage.
    std::optional<std::vector<std::pair<std::int32_t, std::int32_t>>> points(const Box& box) const;
    // The zone name of a record; nothing when it cannot be read or is empty.
    std::optional<QString> name(std::int64_t meta) const;

    // Lets go of the grid and the polygons decoded for it so far, which a
    // pass over every item makes all of (tens of megabytes): the lookups in
    // flight keep what they use until they end, later ones make it again,
    // with the same answers.
    void letGoOfLookups() const;
    // The polygons decoded for the grid in use; from one thread after its lookups.
    std::size_t decodedPolygons() const;
    // The cells of the grid in use made so far; from one thread after its lookups.
    std::size_t madeCells() const;
    // The zones asked of this map so far (zone, and readers that ended), for
    // tests that count them.
    std::uint64_t zonesAsked() const { return m_zonesAsked.load(std::memory_order_relaxed); }

private:
    using Polygon = ZonePolygon;
    struct Cell;
    struct Candidate;
    struct RowBoxes;
    struct Lookups;

    TimeZoneMap() = default;
    bool load();
    std::shared_ptr<Lookups> freshLookups() const;
    std::optional<QString> zoneWith(Lookups* lookups, double latitude, double longitude) const;
    std::optional<std::int64_t> walkedZone(std::int32_t lat, std::int32_t lon) const;
    std::uintptr_t makeCell(Lookups& lookups, std::size_t index) const;
    // A decoded polygon's answer at a target, from its bytes when it is walked; nothing on damage.
    std::optional<Hit> hitAt(
        const Box& box, const Polygon& polygon, std::int32_t lat, std::int32_t lon) const;
    // The answer at a target of a cell not made, from the polygons reaching it.
    std::optional<QString> zoneInCell(
        Lookups& lookups, std::size_t row, std::size_t column, std::int32_t lat, std::int32_t lon) const;
    const RowBoxes& rowBoxes(Lookups& lookups, std::size_t row) const;
    const Polygon& polygon(Lookups& lookups, std::uint32_t box) const;
    void decodePolygon(Lookups& lookups, std::uint32_t box) const;
    void makeRowBoxes(Lookups& lookups, std::size_t row) const;
    // A cell's slot: its answer (shifted, low bit set) or its block of nodes and lists.
    std::uintptr_t buildCell(Lookups& lookups, std::size_t index) const;
    std::uint32_t buildNode(Cell& cell, int shift, std::int64_t latLo, std::int64_t latHi, std::int64_t lonLo,
        std::int64_t lonHi, std::vector<Candidate>& candidates) const;
    std::uint32_t answerOf(std::int64_t meta) const;
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(m_bytes.constData()); }
    std::optional<QString> readString(std::int64_t& pos, bool allowReference) const;

    QByteArray m_bytes;
    int m_precision = 0;
    QStringList m_fieldNames;
    QString m_notice;
    qint64 m_metadataOffset = 0;
    qint64 m_dataOffset = 0;
    qint64 m_metadataSize = 0;
    std::vector<Box> m_boxes;
    // Boxes by latitude band, each list in file order: skips boxes that
    // cannot hold the target without changing which ones are tested.
    std::vector<std::vector<std::uint32_t>> m_bands;
    std::int64_t m_bandLow = 0;
    int m_bandShift = 0;

    std::vector<std::int64_t> m_answerRecords; // the zone records boxes refer to, in order
    std::vector<std::optional<QString>> m_answers; // no zone, then their names
    // What lookups make as they go (the grid, decoded polygons), replaced
    // whole when let go of; none without the grid.
    mutable std::atomic<std::shared_ptr<Lookups>> m_lookups;
    mutable std::atomic<std::uint64_t> m_zonesAsked { 0 };
    int m_gridShift = 0;
    int m_stripShift = 0;
};

class TimeZoneMap::Reader {
public:
    explicit Reader(const TimeZoneMap& map);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::optional<QString> zone(double latitude, double longitude) const;
    const TimeZoneMap& map() const { return m_map; }

private:
    const TimeZoneMap& m_map;
    std::shared_ptr<Lookups> m_lookups;
    // Added to the map's count when the reader ends.
    mutable std::uint64_t m_asked = 0;
};

} // namespace vt
