#pragma once

#include "metadata/ReadAhead.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vt {

// The dates, makes, models, positions and camera settings a movie keeps in its
// ISO base media boxes, read by walking box headers and only small bodies.
// Damaged files give partial results, never errors.
namespace QuickTimeDates {

struct Box {
    QString type; // four bytes as Latin-1 (0xA9 reads as ©)
    std::uint64_t start = 0;
    std::uint64_t body = 0;
    std::uint64_t end = 0;

    bool operator==(const Box& other) const = default;
};

struct Found {
    std::optional<QDateTime> created; // movie header, UTC
    std::optional<QDateTime> modified;
    QMap<QString, QString> keys; // wanted metadata keys by name
    QMap<QString, QString> userData; // "date", "make", "model", "firmware", "software", "location"
    bool goProSettings = false; // the user data holds a GPMF box
    std::optional<QString> djiModel;

    bool operator==(const Found& other) const = default;
};

constexpr int headerBudget = 4096;
constexpr std::uint64_t bodyLimit = 1048576;

// 1904-01-01 00:00:00 UTC, origin of movie-header times.
QDateTime epoch1904();
const QStringList& keysWanted();
// Box type and name, searched in this order.
const QList<QPair<QString, QString>>& userDataTable();
const QStringList& djiModelProtocols();

// None when the file cannot be opened or has no "moov" box within the budget.
std::optional<Found> read(const QString& filePath);
// The same over a reader of `size` bytes.
std::optional<Found> read(ReadAhead& reader, std::uint64_t size);

// The first box of `type` between the offsets; `budget` counts the headers read.
std::optional<Box> findBox(
    const QString& type, ReadAhead& reader, std::uint64_t from, std::uint64_t to, int& budget);
QMap<QString, QString> readKeys(ReadAhead& reader, const Box& meta, int& budget);
std::optional<QString> djiStreamModel(ReadAhead& reader, const Box& trak, int& budget);
// A user-data text, with or without its QuickTime length and language prefix.
std::optional<QString> userDataText(const QByteArray& body);

} // namespace QuickTimeDates
} // namespace vt
