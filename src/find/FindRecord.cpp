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
    if (key < 0 || key >= kTextKeyCount || textIds().size() >= kMaxTexts)
        return;
    if (!m_own) {
        m_own = std::make_shared<OwnTexts>();
    } else if (m_own.use_count() > 1) {
        m_own = std::make_shared<OwnTexts>(*m_own);
    }
    m_texts = nullptr;
    m_own->ids.push_back(m_own->texts.intern(FindFold::fold(value, false), FindFold::fold(value, true)));
    m_own->keys.push_back(std::uint8_t(key));
}

const FindTexts& FindRecord::texts() const
{
    static const FindTexts none;
    return m_own ? m_own->texts : m_texts ? *m_texts : none;
}

std::span<const FindTexts::Id> FindRecord::textIds() const
{
    return m_own ? std::span<const FindTexts::Id>(m_own->ids) : m_ids;
}

std::span<const std::uint8_t> FindRecord::textKeys() const
{
    return m_own ? std::span<const std::uint8_t>(m_own->keys) : m_keys;
}

void FindRecord::borrowTexts(
    const FindTexts& texts, std::span<const FindTexts::Id> ids, std::span<const std::uint8_t> keys)
{
    m_own.reset();
    m_texts = &texts;
    m_ids = ids;
    m_keys = keys;
}

QStringList FindRecord::textList(int key, bool caseKept) const
{
    QStringList list;
    const std::span<const FindTexts::Id> ids = textIds();
    const std::span<const std::uint8_t> keys = textKeys();
    QString scratch;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (keys[i] == key)
            list << texts().text(ids[i], caseKept, scratch).toString();
    return list;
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
