/*
 * Turns the bytes of a packed map file into layers of paths and a list of named places, checking
 * each count and coordinate before it is used. BaseMap::read drives a small forward-only reader
 * through the header, the layers, the places and the countries' area counts, in that order, since
 * nothing in the format allows jumping ahead. The first problem ends the read with a reason, so a
 * half-filled map never reaches a caller. BaseMap::shared does this once for the application's own
 * resource and keeps the result.
 */
#include "map/BaseMap.h"

#include "platform/AppResources.h"
#include "platform/Log.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace vt {

namespace {

// A cursor over the bytes that reports running out by returning false. The position never passes
// the size, so left() cannot wrap below zero. A failed read may already have moved the cursor or
// written part of its output; callers give up then rather than go on.
class Reader {
public:
    // Reads the bytes in place: they must outlive the reader.
    explicit Reader(const QByteArray& bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.constData()))
        , m_size(std::size_t(bytes.size()))
    {
    }
    bool byte(std::uint8_t& out)
    {
        if (m_at >= m_size)
            return false;
        out = m_data[m_at++];
        return true;
    }
    // Seven bits per byte, lowest group first, with the top bit set while more follow: AC 02 gives
    // 0x2C + (2 << 7) = 300.
    bool varint(std::uint64_t& out)
    {
        out = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = 0;
            if (!byte(b))
                return false;
            out |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false; // longer than any 64-bit number
    }
    bool signedVarint(std::int64_t& out)
    {
        std::uint64_t z = 0;
        if (!varint(z))
            return false;
        // The lowest bit carries the sign, so small negative numbers stay short: 3 becomes 1 ^ -1
        // = -2, and 4 becomes 2 ^ 0 = 2.
        out = std::int64_t(z >> 1) ^ -std::int64_t(z & 1);
        return true;
    }
    // `count` bytes as they are, or none when fewer are left.
    bool bytes(std::size_t count, QByteArray& out)
    {
        // Compared with what is left, not by adding to the position, which a huge count could wrap
        // around.
        if (count > left())
            return false;
        out = QByteArray(reinterpret_cast<const char*>(m_data + m_at), qsizetype(count));
        m_at += count;
        return true;
    }
    std::size_t left() const { return m_size - m_at; }
    void skip(std::size_t count) { m_at += std::min(count, left()); }
    bool atEnd() const { return m_at == m_size; }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Lets each check in read leave with a single return; `error` may be null when the caller does not
// want the reason.
std::optional<BaseMap> fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

// Settles the shortest path that read accepts: three points for these kinds, two for the others.
bool BaseMap::isRing(Kind kind)
{
    return kind == Kind::land || kind == Kind::lakes || kind == Kind::lakeIslands || kind == Kind::landTiles;
}

std::optional<BaseMap> BaseMap::read(const QByteArray& bytes, QString* error)
{
    if (!bytes.startsWith("VTBM"))
        return fail(error, QStringLiteral("not a base map"));
    // Read in place: the fine level is megabytes, not worth a copy.
    Reader r(bytes);
    r.skip(4);
    std::uint8_t version = 0, layerCount = 0;
    if (!r.byte(version) || !r.byte(layerCount))
        return fail(error, QStringLiteral("truncated header"));
    if (version < 1 || version > 3)
        return fail(error, QStringLiteral("unknown version %1").arg(version));
    // The close level and country areas came with version 3.
    const int kinds = version >= 3 ? kindCount : 8;
    const int levels = version >= 3 ? levelCount : 3;
    BaseMap map;
    std::uint64_t totalPoints = 0, totalPaths = 0;
    for (int n = 0; n < layerCount; ++n) {
        std::uint8_t kind = 0, level = 0;
        std::uint64_t paths = 0;
        if (!r.byte(kind) || !r.byte(level) || !r.varint(paths))
            return fail(error, QStringLiteral("truncated layer %1").arg(n));
        // Kinds count from 1 and levels from 0, hence the different comparisons. In a version 2
        // file kind 9 or level 3 is refused here.
        if (kind < 1 || kind > kinds || level >= levels)
            return fail(error, QStringLiteral("unknown layer %1").arg(n));
        // Every path takes at least one byte; more than the bytes left is damage.
        totalPaths += paths;
        // The first test also covers a path count so large that the sum above wrapped. Past this
        // line the count is small enough to reserve memory for.
        if (paths > r.left() || totalPaths > maxPaths)
            return fail(error, QStringLiteral("too many paths in layer %1").arg(n));
        Layer layer;
        layer.kind = Kind(kind);
        layer.level = Level(level);
        layer.starts.reserve(qsizetype(paths) + 1);
        // The leading 0 gives every path both a start and an end: paths of 4 and 3 points leave 0,
        // 4, 7.
        layer.starts.append(0);
        const std::uint64_t minimum = isRing(Kind(kind)) ? 3 : 2;
        for (std::uint64_t p = 0; p < paths; ++p) {
            std::uint64_t count = 0;
            if (!r.varint(count))
                return fail(error, QStringLiteral("truncated path in layer %1").arg(n));
            totalPoints += count;
            // Two bytes at least for each point.
            if (count < minimum || count > r.left() / 2 || totalPoints > maxPoints)
                return fail(error, QStringLiteral("bad point count in layer %1").arg(n));
            // Each path starts again from the origin, so its first delta is its first point's
            // absolute position.
            std::int64_t x = 0, y = 0;
            for (std::uint64_t i = 0; i < count; ++i) {
                std::int64_t dx = 0, dy = 0;
                if (!r.signedVarint(dx) || !r.signedVarint(dy))
                    return fail(error, QStringLiteral("truncated points in layer %1").arg(n));
                // Deltas of on-grid points are small; a wild one would overflow.
                if (dx < -std::int64_t(gridSize) || dx > std::int64_t(gridSize)
                    || dy < -std::int64_t(gridSize) || dy > std::int64_t(gridSize))
                    return fail(error, QStringLiteral("point off the map in layer %1").arg(n));
                x += dx;
                y += dy;
                if (x < 0 || y < 0 || x > std::int64_t(gridSize) || y > std::int64_t(gridSize))
                    return fail(error, QStringLiteral("point off the map in layer %1").arg(n));
                layer.points.append({ std::int32_t(x), std::int32_t(y) });
            }
            // Fits 32 bits because the total number of points is held to maxPoints.
            layer.starts.append(std::uint32_t(layer.points.size()));
        }
        // The points grew by doubling; what was not filled is given back.
        layer.points.squeeze();
        map.m_layers.append(std::move(layer));
    }
    if (version >= 2) {
        std::uint64_t places = 0;
        if (!r.varint(places))
            return fail(error, QStringLiteral("truncated places"));
        // A place takes six bytes at least.
        if (places > r.left() / 6 || places > maxPlaces)
            return fail(error, QStringLiteral("too many places"));
        map.m_places.reserve(qsizetype(places));
        for (std::uint64_t n = 0; n < places; ++n) {
            std::uint8_t kind = 0, rank = 0;
            std::uint64_t population = 0, x = 0, y = 0, length = 0;
            QByteArray name;
            // The order of the calls is the order of the fields. Version 2 has no population
            // field, so nothing is read for it and it stays 0.
            if (!r.byte(kind) || !r.byte(rank) || (version >= 3 && !r.varint(population)) || !r.varint(x)
                || !r.varint(y) || !r.varint(length))
                return fail(error, QStringLiteral("truncated place %1").arg(n));
            if (kind != 1 && kind != 2)
                return fail(error, QStringLiteral("unknown place %1").arg(n));
            if (x > gridSize || y > gridSize)
                return fail(error, QStringLiteral("place %1 off the map").arg(n));
            if (length == 0 || length > maxNameBytes || !r.bytes(std::size_t(length), name))
                return fail(error, QStringLiteral("bad name of place %1").arg(n));
            // Stateless makes a character cut off at the end of the name an error instead of
            // holding it back for more input. The decoding happens on conversion to QString, so
            // hasError() has to be asked after that.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = utf8.decode(name);
            if (utf8.hasError())
                return fail(error, QStringLiteral("bad name of place %1").arg(n));
            Place place;
            place.kind = Place::Kind(kind);
            place.rank = rank;
            place.population = population;
            place.at = { std::int32_t(x), std::int32_t(y) };
            place.name = std::move(text);
            map.m_places.append(std::move(place));
        }
    }
    if (version >= 3) {
        // Each country's rings follow the last country's in its level's areas.
        std::uint64_t next[levelCount] = {};
        for (Place& place : map.m_places) {
            if (place.kind != Place::Kind::country)
                continue;
            for (int level = 0; level < levelCount; ++level) {
                std::uint64_t count = 0;
                if (!r.varint(count))
                    return fail(error, QStringLiteral("truncated areas of %1").arg(place.name));
                // Testing the count by itself first keeps the sum from wrapping.
                if (count > maxPaths || next[level] + count > maxPaths)
                    return fail(error, QStringLiteral("too many areas of %1").arg(place.name));
                // With 2 rings for the first country and 3 for the second at a level, their areas
                // start at 0 and 2, and the running total ends at 5.
                place.areaFirst[level] = std::uint32_t(next[level]);
                place.areaCount[level] = std::uint32_t(count);
                next[level] += count;
            }
        }
        for (int level = 0; level < levelCount; ++level) {
            const Layer* areas = map.layer(Kind::countryAreas, Level(level));
            // An absent layer counts as no rings. Equality means that every country's range lies
            // inside the layer's paths, so users can index by it.
            if (next[level] != std::uint64_t(areas ? areas->pathCount() : 0))
                return fail(error, QStringLiteral("country areas of level %1 do not add up").arg(level));
        }
    }
    if (!r.atEnd())
        return fail(error,
            version >= 2 ? QStringLiteral("bytes after the last place")
                         : QStringLiteral("bytes after the last layer"));
    return map;
}

// The first match in file order, or null when the map has no such layer. The pointer leads into
// this map's own list and must not outlive it.
const BaseMap::Layer* BaseMap::layer(Kind kind, Level level) const
{
    for (const Layer& l : m_layers) {
        if (l.kind == kind && l.level == level)
            return &l;
    }
    return nullptr;
}

const BaseMap* BaseMap::shared()
{
    // Runs on the first call, and other threads calling meanwhile wait for it. A failure is kept
    // too: later calls return null without trying the file again.
    static const std::optional<BaseMap> map = [] {
        const QString path = AppResources::path(QStringLiteral("BaseMap/base-map.bin"));
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            Log::line(QStringLiteral("VT-ERROR"), QStringLiteral("base map not found"));
            return std::optional<BaseMap>();
        }
        QString error;
        // The file's bytes last only for this statement, which is enough because the map holds its
        // own copies of points and names.
        std::optional<BaseMap> read = BaseMap::read(file.readAll(), &error);
        if (!read)
            Log::line(QStringLiteral("VT-ERROR"), QStringLiteral("base map unreadable: %1").arg(error));
        return read;
    }();
    return map ? &*map : nullptr;
}

} // namespace vt
