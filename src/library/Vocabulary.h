#pragma once

#include "library/MetaField.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace vt {

// The saved values of the six list fields (keywords, people, creator, scenes,
// supplemental categories, subject codes) that feed the suggestions of the info
// pane. Read once from "Vocabulary.json" in the application's data folder when
// first needed; written back one second after the last change and at quit.
// Main thread only.
class Vocabulary {
public:
    // The one instance of the run, made on first use.
    static Vocabulary& shared();

    // A store whose file is where `storePath` says (none: kept in memory only).
    explicit Vocabulary(std::function<std::optional<QString>()> storePath = &Vocabulary::storeURL);

    // Adds a text (trimmed) as an entry of a list field; the first spelling of an
    // entry stays. Nothing for another field or a blank text.
    void add(MetaField field, const QString& text);
    // The entries that begin with the prefix (trimmed of spaces and tabs), in
    // entry order, without regard to letter case.
    QStringList suggestions(MetaField field, const QString& prefix);
    // The text that now stands for the entry; none when nothing was renamed.
    std::optional<QString> rename(MetaField field, const QString& from, const QString& to);
    QStringList allEntries(MetaField field);
    // Removes the entry of the text's key; true when there was one.
    bool remove(MetaField field, const QString& text);

    void loadIfNeeded();
    // (Re)starts the one-second save timer.
    void scheduleSave();
    void save();
    // At quit: stops a pending timer and saves what changed in this run.
    void saveAtQuit();
    bool savePending() const { return m_saveDebounce.isActive(); }
    int debounceRemaining() const { return m_saveDebounce.remainingTime(); }

    // "Vocabulary.json" in the application's data folder, which is created; none
    // when there is no such folder.
    static std::optional<QString> storeURL();
    // White-space runs become one space, the ends go, then lower case.
    static QString canonicalKey(const QString& text);
    static bool isListField(MetaField field);
    // The six list fields in file order.
    static const QList<MetaField>& listFields();

private:
    bool write();

    std::function<std::optional<QString>()> m_storePath;
    QHash<MetaField, QHash<QString, QString>> m_lists;
    bool m_loaded = false;
    // The file was there but could not be read as a vocabulary: it is moved
    // aside before the first save instead of being overwritten.
    bool m_unreadable = false;
    bool m_changed = false;
    QTimer m_saveDebounce;
};

} // namespace vt
