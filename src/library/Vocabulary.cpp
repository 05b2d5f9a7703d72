/*
 * Remembers the texts entered in the list fields and offers them as suggestions. Each field has a
 * hash from canonicalKey() to the spelling to show, so spellings that differ in case or spacing
 * share one entry. The file is read on first use, and each change starts a timer that leads to
 * save() and write(). A file that cannot be understood marks the store unreadable, and write()
 * then moves it aside before it writes a new one. saveAtQuit() has to be called at the end, as a
 * change may still be waiting for the timer.
 */
#include "library/Vocabulary.h"

#include "platform/AppFolders.h"
#include "platform/DurableWrite.h"
#include "platform/Log.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace vt {
namespace {

constexpr int kDebounceMs = 1000;

// Spaces and tabs only: a prefix keeps its line breaks.
QString trimSpaces(const QString& text)
{
    // The space category includes the no-break space. Line breaks are control characters and so
    // are not trimmed.
    const auto blank
        = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The order for people: by the collator's locale rules, ignoring case.
QStringList inEntryOrder(QStringList texts)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(texts.begin(), texts.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return texts;
}

// Plain order of the composed forms' code points.
QStringList inFileOrder(QStringList texts)
{
    // A hash has no fixed order, so sorting makes the same entries give the same file. Code points
    // differ from QString's own UTF-16 order: U+1F600 comes after U+FF01 here, but its surrogate
    // 0xD83D would put it before.
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
        const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    return texts;
}

} // namespace

Vocabulary& Vocabulary::shared()
{
    // Never deleted, so its timer is not destroyed during static cleanup, when the application
    // object may be gone.
    static Vocabulary* instance = new Vocabulary;
    return *instance;
}

Vocabulary::Vocabulary(std::function<std::optional<QString>()> storePath)
    : m_storePath(std::move(storePath))
{
    m_saveDebounce.setSingleShot(true);
    m_saveDebounce.setInterval(kDebounceMs);
    QObject::connect(&m_saveDebounce, &QTimer::timeout, [this] { save(); });
}

const QList<MetaField>& Vocabulary::listFields()
{
    static const QList<MetaField> fields { MetaField::keywords, MetaField::people, MetaField::creator,
        MetaField::scenes, MetaField::supplementalCategories, MetaField::subjectCodes };
    return fields;
}

bool Vocabulary::isListField(MetaField field)
{
    return listFields().contains(field);
}

// Joins the words with single spaces and lowers the case: "  New \t York " becomes "new york". The
// keys are not written to the file but built again on loading, so entries and lookups must both go
// through here.
QString Vocabulary::canonicalKey(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                words.append(std::exchange(word, {}));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words.join(QLatin1Char(' ')).toLower();
}

std::optional<QString> Vocabulary::storeURL()
{
    const QString folder = AppFolders::dataFolder();
    // The folder is made ready here, so a returned path has a folder to be written to.
    if (folder.isEmpty() || !AppFolders::ensureFolder(folder))
        return std::nullopt;
    return QDir(folder).filePath(QStringLiteral("Vocabulary.json"));
}

void Vocabulary::add(MetaField field, const QString& text)
{
    if (!isListField(field))
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Must come before the insertion: loading replaces a field's whole list and would drop an
    // entry added earlier.
    loadIfNeeded();
    const QString key = canonicalKey(trimmed);
    if (key.isEmpty())
        return;
    QHash<QString, QString>& list = m_lists[field];
    // The first spelling stays: after "Paris", adding "PARIS" changes nothing and starts no save.
    if (list.contains(key))
        return;
    list.insert(key, trimmed);
    scheduleSave();
}

QStringList Vocabulary::suggestions(MetaField field, const QString& prefix)
{
    const QString wanted = trimSpaces(prefix).toLower();
    // An empty prefix would fit every entry; allEntries() is the call for the full list.
    if (wanted.isEmpty())
        return {};
    loadIfNeeded();
    QStringList found;
    for (const QString& text : m_lists.value(field)) {
        if (text.toLower().startsWith(wanted))
            found.append(text);
    }
    return inEntryOrder(found);
}

// Returns the spelling the list now holds, which may differ from the one asked for, or none when
// nothing was renamed.
std::optional<QString> Vocabulary::rename(MetaField field, const QString& from, const QString& to)
{
    loadIfNeeded();
    const QString trimmed = to.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString oldKey = canonicalKey(from);
    const QString newKey = canonicalKey(trimmed);
    if (newKey.isEmpty())
        return std::nullopt;
    auto it = m_lists.find(field);
    if (it == m_lists.end() || !it->contains(oldKey))
        return std::nullopt;
    // Only the spelling changes, as from "paris" to "Paris".
    if (oldKey == newKey) {
        it->insert(oldKey, trimmed);
        scheduleSave();
        return trimmed;
    }
    it->remove(oldKey);
    scheduleSave();
    // The new name is already listed, so the two entries become one and the listed spelling wins.
    // Renaming "NYC" to "new york" beside "New York" drops "NYC" and returns "New York".
    if (const auto existing = it->constFind(newKey); existing != it->constEnd())
        return *existing;
    it->insert(newKey, trimmed);
    return trimmed;
}

QStringList Vocabulary::allEntries(MetaField field)
{
    loadIfNeeded();
    return inEntryOrder(m_lists.value(field).values());
}

bool Vocabulary::remove(MetaField field, const QString& text)
{
    loadIfNeeded();
    auto it = m_lists.find(field);
    if (it == m_lists.end() || it->remove(canonicalKey(text)) == 0)
        return false;
    scheduleSave();
    return true;
}

void Vocabulary::loadIfNeeded()
{
    if (m_loaded)
        return;
    // Set before reading, so a failed load is not tried again and the run goes on with empty
    // lists.
    m_loaded = true;
    const std::optional<QString> path = m_storePath ? m_storePath() : std::nullopt;
    if (!path)
        return;
    QFile file(*path);
    // No file is a normal first start, not an unreadable store.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_unreadable = true;
        return;
    }
    // Every member must be an array of texts, also under a name that is ignored.
    const QJsonObject object = document.object();
    // The whole file is checked before a list is filled, so a bad member cannot leave the
    // vocabulary half loaded.
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!member->isArray()) {
            m_unreadable = true;
            return;
        }
        for (const QJsonValue& value : member->toArray()) {
            if (!value.isString()) {
                m_unreadable = true;
                return;
            }
        }
    }
    for (const MetaField field : listFields()) {
        const auto member = object.constFind(MetaFields::rawValue(field));
        if (member == object.constEnd())
            continue;
        QHash<QString, QString> list;
        for (const QJsonValue& value : member->toArray()) {
            const QString text = value.toString();
            const QString key = canonicalKey(text);
            // Of several spellings with one key, the first in the file is kept.
            if (!key.isEmpty() && !list.contains(key))
                list.insert(key, text);
        }
        m_lists.insert(field, list);
    }
}

void Vocabulary::scheduleSave()
{
    m_changed = true;
    // Starting a running timer begins its wait anew, so a burst of changes ends in one save, a
    // second after the last.
    m_saveDebounce.start();
}

void Vocabulary::save()
{
    // Writing without loading first would replace the stored entries with empty lists.
    if (!m_loaded)
        loadIfNeeded();
    write();
}

void Vocabulary::saveAtQuit()
{
    m_saveDebounce.stop();
    // A run that changed nothing leaves the file as it is.
    if (m_changed)
        save();
}

bool Vocabulary::write()
{
    const std::optional<QString> path = m_storePath ? m_storePath() : std::nullopt;
    if (!path)
        return false;
    if (m_unreadable && QFileInfo::exists(*path)) {
        // Kept for the user instead of being replaced by what this run knows.
        QString aside = *path + QStringLiteral(".unreadable");
        // Looks for a free name, ".unreadable", then ".unreadable-2", ".unreadable-3" and so on,
        // so that files kept earlier stay.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = *path + QStringLiteral(".unreadable-") + QString::number(n);
        if (!QFile::rename(*path, aside)) {
            Log::line(QStringLiteral("VT-VOCABULARY"),
                QStringLiteral("could not move the unreadable vocabulary aside; not saving"));
            // Leaves both flags as they are, so a later save tries the move again before it writes
            // anything.
            return false;
        }
        Log::line(QStringLiteral("VT-VOCABULARY"), QStringLiteral("unreadable vocabulary kept as ") + aside);
    }
    // Cleared once the old file is out of the way; otherwise the next save would move the newly
    // written file aside as well.
    m_unreadable = false;
    QJsonObject object;
    for (const MetaField field : listFields()) {
        const QHash<QString, QString> list = m_lists.value(field);
        if (list.isEmpty())
            continue;
        object.insert(MetaFields::rawValue(field), QJsonArray::fromStringList(inFileOrder(list.values())));
    }
    const DurableWrite::Result result
        = DurableWrite::writeFile(*path, QJsonDocument(object).toJson(QJsonDocument::Compact));
    // After a failed write the change still counts as unsaved, and saveAtQuit() tries once more.
    if (result.ok)
        m_changed = false;
    return result.ok;
}

} // namespace vt
