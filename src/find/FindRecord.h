#pragma once

#include "find/FindTexts.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vt {

// The searchable record of one item: its texts under fixed keys, folded once
// both ways (case folded, and case kept for Match Case), its numbers, dates and
// a few fixed values. Keys are held by number; the names are the query
// language's. A plain value, built off the main thread.
struct FindRecord {
    // The 37 text keys a word without a field searches under All Fields, in
    // order, then "codec", which only the codec field searches.
    static constexpr int kTextKeyCount = 38;
    static constexpr int kCodecKey = 37;
    static constexpr int kGPSKey = 13;
    static constexpr int kNumberKeyCount = 10;
    enum NumberKey { width, height, pixels, rating, filesize, duration, fps, frames, lat, lon };
    enum DateKey { date, modified };

    // The parts of a record, built one after another by a run that stops as
    // soon as the query is decided; a record built whole holds all of them.
    enum Part : std::uint8_t { facts = 1, captureDate = 2, textParts = 4 };
    static constexpr std::uint8_t kAllParts = facts | captureDate | textParts;

    QUuid id;
    std::uint8_t parts = kAllParts;
    std::array<double, kNumberKeyCount> numbers {};
    std::uint32_t numbersPresent = 0;
    std::array<qint64, 2> dates {}; // milliseconds since 1970
    std::uint8_t datesPresent = 0;
    QString orientationText;
    QString shape;
    bool hasGPS = false;
    bool isVideo = false;
    QString kind = QStringLiteral("image");
    QString labelName = QStringLiteral("none");
    bool pending = false;

    // Appends the text under the key, folded both ways; empty texts too. At
    // most kMaxTexts are kept.
    void add(int key, const QString& value);
    static constexpr std::size_t kMaxTexts = 0xFFFF;
    // The texts, in the order added: for each its key and its number among
    // texts(). A record built alone holds its own; one made from the find
    // index borrows the index's, which must outlive it.
    const FindTexts& texts() const;
    std::span<const FindTexts::Id> textIds() const;
    std::span<const std::uint8_t> textKeys() const;
    void borrowTexts(
        const FindTexts& texts, std::span<const FindTexts::Id> ids, std::span<const std::uint8_t> keys);
    // The texts under a key: case folded, or with the case kept.
    QStringList textList(int key, bool caseKept = false) const;
    void setNumber(NumberKey key, double value);
    std::optional<double> number(int key) const;
    void setDate(DateKey key, qint64 msecs);
    std::optional<qint64> dateOf(int key) const;

    // The names of the 37 searched text keys, in order.
    static const QStringList& allTextKeys();
    // Key numbers by name: -1 for a name that is no key. "codec" is a text key.
    static int textKey(const QString& name);
    static int numberKey(const QString& name);
    static int dateKey(const QString& name);
    static QString textKeyName(int key);
    static QString numberKeyName(int key);
    static QString dateKeyName(int key);

private:
    struct OwnTexts {
        FindTexts texts;
        std::vector<FindTexts::Id> ids;
        std::vector<std::uint8_t> keys;
    };
    // Shared between copies until one of them adds.
    std::shared_ptr<OwnTexts> m_own;
    const FindTexts* m_texts = nullptr;
    std::span<const FindTexts::Id> m_ids;
    std::span<const std::uint8_t> m_keys;
};

} // namespace vt
