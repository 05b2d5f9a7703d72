#pragma once

#include "platform/PlistValue.h"
#include "platform/SerialQueue.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

namespace vt {

// The user's settings: typed values by key ("VT.grid.volume"), kept in a JSON file
// whose values carry their type, so a Boolean, a number and a string stay apart.
// Registered defaults answer for keys without a stored value and are never
// written. Thread-safe; the file is written atomically in the background after a
// change, and `changed` is emitted on the main thread.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // The application's settings, at defaultFilePath(). Flushed when the
    // application object is destroyed.
    static UserDefaults& shared();
    static QString defaultFilePath();

    // A store over the given file (loaded now; a missing file means empty).
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override; // writes what is pending

    QString filePath() const { return m_filePath; }

    // Adds to (or replaces keys of) the fallback values.
    void registerDefaults(const QMap<QString, PlistValue>& defaults);

    // The stored value, else the registered one, else an invalid value.
    PlistValue object(const QString& key) const;
    bool hasStoredValue(const QString& key) const;

    // Typed reads of object(key), converting as the platform always has.
    bool boolValue(const QString& key) const;
    std::int64_t integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    float floatValue(const QString& key) const;
    std::optional<QString> string(const QString& key) const; // strings, and numbers as text
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<PlistDate> date(const QString& key) const;
    std::optional<PlistValue::Array> array(const QString& key) const;
    std::optional<PlistValue::Dictionary> dictionary(const QString& key) const;

    // Setting an invalid value removes the key.
    void set(const QString& key, const PlistValue& value);
    void remove(const QString& key);

    // Waits until every change made so far is on disk; false if the last write failed.
    bool sync();

Q_SIGNALS:
    // The stored value of the key changed (set to a different value, or removed).
    void changed(const QString& key);

private:
    void load();
    void change(const QString& key, const PlistValue& value);
    void save();

    const QString m_filePath;
    mutable std::mutex m_mutex;
    QMap<QString, PlistValue> m_stored;
    QMap<QString, PlistValue> m_registered;
    bool m_saveScheduled = false;
    bool m_lastSaveOk = true;
    // Last member: destroyed first, so its remaining work still sees the others.
    SerialQueue m_saveQueue;
};

} // namespace vt
