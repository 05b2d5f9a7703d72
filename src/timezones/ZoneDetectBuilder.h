#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vt {

// Writes a boundary map file: every distinct point stored once, borders
// shared between zones written once and replayed by reference, collinear
// steps merged, every number a varint. One builder per conversion.
class ZoneDetectBuilder {
public:
    class BuildError : public std::exception {
    public:
        enum class Kind { stringTooLong, zeroPoint, overflow, tooManyPoints };
        explicit BuildError(Kind kind, const QString& string = {});
        Kind kind() const { return m_kind; }
        const QString& string() const { return m_string; }
        QString description() const;
        const char* what() const noexcept override { return m_what.c_str(); }
        bool operator==(const BuildError& other) const
        {
            return m_kind == other.m_kind && (m_kind != Kind::stringTooLong || m_string == other.m_string);
        }

    private:
        Kind m_kind;
        QString m_string;
        std::string m_what;
    };

    struct Polygon {
        std::vector<std::int32_t> points;
        std::int64_t minLat = 0;
        std::int64_t minLon = 0;
        std::int64_t maxLat = 0;
        std::int64_t maxLon = 0;
        std::int32_t meta = 0;
        std::uint64_t fileIndex = 0;
    };

    ZoneDetectBuilder(int precision, const QString& notice, const QStringList& fieldNames);

    // One zone record per name: the name up to and including its first "/", and the rest.
    void setZones(const QStringList& names);
    // Records given as they are (tests reach the string limit this way).
    void setRecords(const std::vector<QStringList>& records) { m_metadata = records; }
    // One ring of (latitude, longitude) pairs in degrees for a zone record.
    void addRing(std::int32_t zoneRecord, const std::vector<std::pair<double, double>>& latLon);
    // The file bytes.
    std::string build();

    static void varint(std::string& out, std::uint64_t value);
    // The point key of a latitude and longitude value in fixed point.
    static std::uint64_t pointTo64(std::int64_t lat, std::int64_t lon);

    std::size_t polygonCount() const { return m_polygons.size(); }

private:
    struct Segment {
        std::vector<std::int32_t> points;
        std::int32_t prev = 0;
        std::int32_t parent = -1;
        int step = 0;
        std::size_t startPosition = 0; // ring position of the first point
    };
    class DeltaWriter;

    std::int32_t point(double lat, double lon);
    void encodePolygon(std::int32_t index, std::string& data);
    bool encodeReference(const Segment& run, std::string& out) const;
    void writePlain(const Segment& run, std::string& out) const;

    int m_precision;
    QString m_notice;
    QStringList m_fieldNames;
    std::vector<std::int64_t> m_pLat;
    std::vector<std::int64_t> m_pLon;
    std::vector<std::uint64_t> m_pKey;
    std::vector<std::int32_t> m_pParent;
    std::vector<std::int32_t> m_pIndex;
    std::vector<bool> m_pEncoded;
    std::vector<std::uint64_t> m_pOffset;
    std::unordered_map<std::uint64_t, std::int32_t> m_pointByKey;
    std::vector<Polygon> m_polygons;
    std::vector<QStringList> m_metadata;
};

} // namespace vt
