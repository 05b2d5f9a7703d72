#include "find/FindRecord.h"

#include "find/FindFold.h"

#include <QHash>

namespace vt {

namespace {

const QStringList& numberNames()
{
    static const QStringList names { QStringLiteral("width"), QStringLiteral("height"),
        QStringLiteral("pixels"), QStringLiteral("rating"), QStringLiteral("filesize"),
        QStringLiteral("duration"), QStringLiteral("fps"), QStringLiteral("frames"), QStringLiteral("lat"),
        QStringLiteral("lon") };
    return names;
}

const QStringList& dateNames()
{
    static const QStringList names { QStringLiteral("date"), QStringLiteral("modified") };
    return names;
}

} // namespace

void FindRecord::add(int key, const QString& value)
{
    if (key < 0 || key >= kTextKeyCount || folded.size() >= 0xFFFF)
        return;
    auto& [begin, end] = ranges[key];
    const auto size = quint16(folded.size());
    if (begin == end) {
        begin = end = size;
    }
    if (end == size) {
        folded.append(foldsCase ? FindFold::fold(value, false) : QString());
        foldedCaseKept.append(keepsCase ? FindFold::fold(value, true) : QString());
        ++end;
        return;
    }
    // A key filled again after others: its texts stay side by side.
    folded.insert(end, foldsCase ? FindFold::fold(value, false) : QString());
    foldedCaseKept.insert(end, keepsCase ? FindFold::fold(value, true) : QString());
    const quint16 at = end;
    for (int other = 0; other < kTextKeyCount; ++other) {
        auto& range = ranges[other];
        if (other != key && range.first != range.second && range.first >= at) {
            ++range.first;
            ++range.second;
        }
    }
    ++end;
}

std::span<const QString> FindRecord::texts(int key, bool caseKept) const
{
    if (key < 0 || key >= kTextKeyCount)
        return {};
    const auto [begin, end] = ranges[key];
    const QStringList& list = caseKept ? foldedCaseKept : folded;
    return std::span<const QString>(list.constData() + begin, std::size_t(end - begin));
}

QStringList FindRecord::textList(int key, bool caseKept) const
{
    const std::span<const QString> span = texts(key, caseKept);
    return QStringList(span.begin(), span.end());
}

void FindRecord::setNumber(NumberKey key, double value)
{
    numbers[key] = value;
    numbersPresent |= 1u << key;
}

std::optional<double> FindRecord::number(int key) const
{
    if (key < 0 || key >= kNumberKeyCount || !(numbersPresent & (1u << key)))
        return std::nullopt;
    return numbers[key];
}

void FindRecord::setDate(DateKey key, qint64 msecs)
{
    dates[key] = msecs;
    datesPresent |= std::uint8_t(1u << key);
}

std::optional<qint64> FindRecord::dateOf(int key) const
{
    if (key < 0 || key > 1 || !(datesPresent & (1u << key)))
        return std::nullopt;
    return dates[key];
}

const QStringList& FindRecord::allTextKeys()
{
    static const QStringList keys { QStringLiteral("name"), QStringLiteral("folder"), QStringLiteral("title"),
        QStringLiteral("description"), QStringLiteral("keywords"), QStringLiteral("people"),
        QStringLiteral("creator"), QStringLiteral("credit"), QStringLiteral("camera"), QStringLiteral("lens"),
        QStringLiteral("headline"), QStringLiteral("event"), QStringLiteral("source"), QStringLiteral("gps"),
        QStringLiteral("artist"), QStringLiteral("album"), QStringLiteral("genre"), QStringLiteral("comment"),
        QStringLiteral("copyright"), QStringLiteral("scenes"), QStringLiteral("category"),
        QStringLiteral("subjectcode"), QStringLiteral("intellectualgenre"), QStringLiteral("jobtitle"),
        QStringLiteral("contact"), QStringLiteral("rights"), QStringLiteral("copyrighturl"),
        QStringLiteral("jobid"), QStringLiteral("instructions"), QStringLiteral("status"),
        QStringLiteral("writer"), QStringLiteral("city"), QStringLiteral("state"), QStringLiteral("country"),
        QStringLiteral("sublocation"), QStringLiteral("countrycode"), QStringLiteral("locationshown") };
    return keys;
}

int FindRecord::textKey(const QString& name)
{
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> made;
        const QStringList& keys = allTextKeys();
        for (int i = 0; i < keys.size(); ++i)
            made.insert(keys[i], i);
        made.insert(QStringLiteral("codec"), kCodecKey);
        return made;
    }();
    return byName.value(name, -1);
}

int FindRecord::numberKey(const QString& name)
{
    return int(numberNames().indexOf(name));
}

int FindRecord::dateKey(const QString& name)
{
    return int(dateNames().indexOf(name));
}

QString FindRecord::textKeyName(int key)
{
    if (key == kCodecKey)
        return QStringLiteral("codec");
    return allTextKeys().value(key);
}

QString FindRecord::numberKeyName(int key)
{
    return numberNames().value(key);
}

QString FindRecord::dateKeyName(int key)
{
    return dateNames().value(key);
}

} // namespace vt
