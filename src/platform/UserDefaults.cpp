/*
 * Keeps settings as typed values in memory and mirrors them to a JSON file. Reads look in the
 * stored values first and then in the registered defaults, which are not written out; the typed
 * getters work on what object returns. A change updates the map under the mutex, queues a save
 * unless one is already waiting, and announces the key on the main thread. The save copies the map
 * under the lock but writes the file outside it, so readers do not wait for the disk. Loading
 * happens once, in the constructor, and leaves out entries it cannot decode.
 */
#include "platform/UserDefaults.h"

#include "platform/AppFolders.h"
#include "platform/DurableWrite.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace vt {

namespace {

const QString kErrorTag = QStringLiteral("VT-ERROR");

// ---- Reading numbers out of text, as the platform's string conversions do:
// leading white space is skipped and whatever follows the number is ignored.

qsizetype skipSpace(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// True for text starting with Y, y, T or t, or with a non-zero digit after an
// optional sign and leading zeros ("YES", "true", "1", "007").
bool boolFromText(const QString& text)
{
    qsizetype i = skipSpace(text);
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    // Nothing is left after the sign and the zeros, as for "", "-0" or "000".
    if (i == text.size())
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

// The leading decimal integer, saturated; 0 without one.
std::int64_t integerFromText(const QString& text)
{
    qsizetype i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    // Accumulated as a negative number, whose range is the larger one.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = text.at(i).unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. At value
        // -922337203685477580 the digit 8 still fits and gives exactly the minimum, while the
        // digit 9 moves the limit to -922337203685477579 and saturates.
        if (value < (kMin + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (saturated)
        return negative ? kMin : std::numeric_limits<std::int64_t>::max();
    if (negative)
        return value;
    // The minimum has no positive counterpart, so negating it would overflow:
    // "9223372036854775808" gives the maximum instead.
    return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

// The leading decimal number; 0 without one, infinity past the double range.
double doubleFromText(const QString& text)
{
    const QByteArray bytes = text.mid(skipSpace(text)).toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    bool negative = false;
    // std::from_chars accepts a leading minus but no plus, so the sign is taken off here and put
    // back at the end.
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // A second sign ("+-1") is no number.
    if (first != last && (*first == '+' || *first == '-'))
        return 0;
    double value = 0;
    // Reads the longest number at the start and ignores the locale, so the decimal separator is a
    // point everywhere: "12.5px" gives 12.5. The words "inf" and "nan" are accepted too.
    const auto [end, error] = std::from_chars(first, last, value);
    if (end == first)
        return 0;
    // from_chars leaves value untouched on this error, so it is set by hand: "1e999" gives
    // infinity and "1e-999" gives 0.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small in magnitude: the exponent tells which.
        const QByteArray matched(first, end - first);
        const qsizetype e = matched.indexOf('e') >= 0 ? matched.indexOf('e') : matched.indexOf('E');
        const bool huge = e < 0 || !matched.mid(e + 1).startsWith('-');
        value = huge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

// ---- The platform's typed readers over one value.

bool toBool(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::Bool:
        return value.toBool();
    case PlistValue::Type::Integer:
        return value.isBigUnsigned() || value.toInt64() != 0;
    case PlistValue::Type::Real:
        return value.toDouble() != 0;
    case PlistValue::Type::String:
        return boolFromText(value.toString());
    default:
        return false;
    }
}

std::int64_t toInteger(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::Bool:
        return value.toBool() ? 1 : 0;
    case PlistValue::Type::Integer:
        return value.toInt64(); // saturates above the signed range
    case PlistValue::Type::Real: {
        const double d = value.toDouble();
        // NaN compares false with both limits below and would reach the cast, which is undefined
        // for it.
        if (std::isnan(d))
            return 0;
        // 2^63 is exact as a double; anything at or past it saturates.
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::min();
        return std::int64_t(d); // truncates toward zero
    }
    case PlistValue::Type::String:
        return integerFromText(value.toString());
    default:
        return 0;
    }
}

double toDouble(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::Bool:
        return value.toBool() ? 1 : 0;
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
        return value.toDouble();
    case PlistValue::Type::String:
        return doubleFromText(value.toString());
    default:
        return 0;
    }
}

std::optional<QString> toText(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::String:
        return value.toString();
    case PlistValue::Type::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case PlistValue::Type::Integer:
        return value.isBigUnsigned() ? QString::number(value.toUInt64()) : QString::number(value.toInt64());
    case PlistValue::Type::Real:
        // The shortest form has the fewest digits that read back as the same double, so 0.1
        // becomes "0.1" without a tail of rounding digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

// ---- The file: a JSON object of keys to tagged values, {"<tag>": <value>}.

// JSON numbers carry every finite real exactly (shortest round-trip form), but not
// NaN, the infinities or the sign of zero; those are written as text.
QJsonValue encodeReal(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (d == 0 && std::signbit(d))
        return QStringLiteral("-0");
    return d;
}

// The counterpart of encodeReal: besides JSON numbers, only the four texts written there are
// accepted. Any other text, even "1.5", gives no value.
std::optional<double> decodeReal(const QJsonValue& json)
{
    if (json.isDouble())
        return json.toDouble();
    if (!json.isString())
        return std::nullopt;
    const QString text = json.toString();
    if (text == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-0"))
        return -0.0;
    return std::nullopt;
}

QJsonObject tagged(const QString& tag, const QJsonValue& value)
{
    return QJsonObject { { tag, value } };
}

// Recurses through arrays and dictionaries and tags each element, because plain JSON would not
// tell an integer 1 from a real 1: here they become {"int": 1} and {"real": 1}. The tags and the
// form of each value must stay in step with decode, or files already written stop loading.
QJsonObject encode(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::Bool:
        return tagged(QStringLiteral("bool"), value.toBool());
    case PlistValue::Type::Integer:
        // Above the signed range a JSON number would be read back as a real.
        if (value.isBigUnsigned())
            return tagged(QStringLiteral("int"), QString::number(value.toUInt64()));
        return tagged(QStringLiteral("int"), qint64(value.toInt64()));
    case PlistValue::Type::Real:
        return tagged(QStringLiteral("real"), encodeReal(value.toDouble()));
    case PlistValue::Type::String:
        return tagged(QStringLiteral("string"), value.toString());
    case PlistValue::Type::Date:
        return tagged(QStringLiteral("date"), encodeReal(value.toDate().secondsSince2001));
    case PlistValue::Type::Data:
        return tagged(QStringLiteral("data"), QString::fromLatin1(value.toData().toBase64()));
    case PlistValue::Type::Array: {
        QJsonArray items;
        for (const PlistValue& item : value.toArray())
            items.append(encode(item));
        return tagged(QStringLiteral("array"), items);
    }
    case PlistValue::Type::Dictionary: {
        QJsonObject members;
        const PlistValue::Dictionary dictionary = value.toDictionary();
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
            members.insert(it.key(), encode(it.value()));
        return tagged(QStringLiteral("dict"), members);
    }
    case PlistValue::Type::UID:
        return tagged(QStringLiteral("uid"), QString::number(value.toUID().value));
    case PlistValue::Type::Invalid:
        break;
    }
    // An invalid value becomes an empty object, which decode refuses because it has no tag.
    return {};
}

// Accepts only text that is one whole number within the range of T: "12a", " 12", "+12" and the
// empty text give no value.
template <typename T> std::optional<T> integerFromExactText(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    T result {};
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), result);
    if (error != std::errc() || end != bytes.constData() + bytes.size() || bytes.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<PlistValue> decodeInteger(const QJsonValue& json)
{
    if (json.isDouble()) {
        // Two different fallbacks agree only when the number is a whole qint64.
        const qint64 a = json.toInteger(0);
        // For 1.5 the two calls give 0 and 1, so it is refused; for 7 both give 7.
        if (a != json.toInteger(1))
            return std::nullopt;
        return PlistValue(qlonglong(a));
    }
    if (!json.isString())
        return std::nullopt;
    // The signed type is tried first, so only texts above its range, such as
    // "9223372036854775808", become unsigned values.
    if (auto value = integerFromExactText<std::int64_t>(json.toString()))
        return PlistValue(qlonglong(*value));
    if (auto value = integerFromExactText<std::uint64_t>(json.toString()))
        return PlistValue(qulonglong(*value));
    return std::nullopt;
}

// The inverse of encode. An object must hold exactly one member, its tag. One bad element at any
// depth makes the whole array or dictionary fail, so load leaves out that setting as a unit and
// does not keep a shortened version of it.
std::optional<PlistValue> decode(const QJsonValue& json)
{
    if (!json.isObject() || json.toObject().size() != 1)
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QString tag = object.begin().key();
    const QJsonValue inner = object.begin().value();
    if (tag == QLatin1String("bool")) {
        if (!inner.isBool())
            return std::nullopt;
        return PlistValue(inner.toBool());
    }
    if (tag == QLatin1String("int"))
        return decodeInteger(inner);
    if (tag == QLatin1String("real")) {
        if (auto d = decodeReal(inner))
            return PlistValue(*d);
        return std::nullopt;
    }
    if (tag == QLatin1String("string")) {
        if (!inner.isString())
            return std::nullopt;
        return PlistValue(inner.toString());
    }
    if (tag == QLatin1String("date")) {
        if (auto d = decodeReal(inner))
            return PlistValue(PlistDate { *d });
        return std::nullopt;
    }
    if (tag == QLatin1String("data")) {
        if (!inner.isString())
            return std::nullopt;
        // Without the abort option, characters outside the Base64 alphabet would be skipped and
        // damaged data would be taken as good.
        auto decoded = QByteArray::fromBase64Encoding(
            inner.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return PlistValue(*decoded);
    }
    if (tag == QLatin1String("array")) {
        if (!inner.isArray())
            return std::nullopt;
        PlistValue::Array items;
        for (const QJsonValue& item : inner.toArray()) {
            auto value = decode(item);
            if (!value)
                return std::nullopt;
            items.append(*value);
        }
        return PlistValue(items);
    }
    if (tag == QLatin1String("dict")) {
        if (!inner.isObject())
            return std::nullopt;
        PlistValue::Dictionary members;
        const QJsonObject object = inner.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            auto value = decode(it.value());
            if (!value)
                return std::nullopt;
            members.insert(it.key(), *value);
        }
        return PlistValue(members);
    }
    if (tag == QLatin1String("uid")) {
        // An inner value that is not text makes toString empty, which integerFromExactText
        // refuses, so no type check is needed first.
        if (auto value = integerFromExactText<std::uint64_t>(inner.toString()))
            return PlistValue(PlistUID { *value });
        return std::nullopt;
    }
    return std::nullopt;
}

// "Defaults.json" → "Defaults.damaged.json".
QString damagedCopyPath(const QString& filePath)
{
    const QFileInfo info(filePath);
    const QString suffix = info.suffix();
    // completeBaseName drops only the last suffix: "a.b.json" becomes "a.b.damaged.json", and
    // "Defaults" without a suffix becomes "Defaults.damaged".
    const QString name = suffix.isEmpty() ? info.fileName() + QStringLiteral(".damaged")
                                          : info.completeBaseName() + QStringLiteral(".damaged.") + suffix;
    return info.dir().filePath(name);
}

} // namespace

UserDefaults& UserDefaults::shared()
{
    // Created on first use and never destroyed: code running while the process
    // ends may still read settings. Pending changes are written when the
    // application object goes away.
    static UserDefaults* defaults = [] {
        // Runs once even when several threads make the first call together, as the language
        // guarantees for a static local.
        auto* created = new UserDefaults(defaultFilePath());
        qAddPostRoutine([] { UserDefaults::shared().sync(); });
        return created;
    }();
    return *defaults;
}

QString UserDefaults::defaultFilePath()
{
    return AppFolders::configFolder() + QStringLiteral("/Defaults.json");
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
    , m_saveQueue(QStringLiteral("Vantorelle.defaults"))
{
    // Signals are emitted on the main thread, so the object lives there too, also
    // when first made on a worker.
    if (QCoreApplication* app = QCoreApplication::instance(); app && !parent && thread() != app->thread())
        moveToThread(app->thread());
    load();
}

UserDefaults::~UserDefaults()
{
    // Saves still queued hold a raw pointer to this object, so they have to finish before its
    // members go.
    sync();
}

// A later call replaces earlier defaults key by key and leaves the others. The values stay apart
// from m_stored, so hasStoredValue does not see them, and no changed signal is sent for them.
void UserDefaults::registerDefaults(const QMap<QString, PlistValue>& defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

// Returns a copy taken under the lock, so the caller may use it while other threads change
// settings. A key found in neither map gives an invalid value, which the typed getters turn into
// false, 0 or no value.
PlistValue UserDefaults::object(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_stored.constFind(key); it != m_stored.cend())
        return it.value();
    return m_registered.value(key);
}

bool UserDefaults::hasStoredValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_stored.contains(key);
}

bool UserDefaults::boolValue(const QString& key) const
{
    return toBool(object(key));
}

std::int64_t UserDefaults::integer(const QString& key) const
{
    return toInteger(object(key));
}

double UserDefaults::doubleValue(const QString& key) const
{
    return toDouble(object(key));
}

float UserDefaults::floatValue(const QString& key) const
{
    return float(toDouble(object(key)));
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    return toText(object(key));
}

// The data, date, array and dictionary getters convert nothing: a value of another type gives no
// value. A stored value of the wrong type also hides a registered default of the right one, since
// object has already chosen it.
std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const PlistValue value = object(key);
    if (!value.isData())
        return std::nullopt;
    return value.toData();
}

std::optional<PlistDate> UserDefaults::date(const QString& key) const
{
    const PlistValue value = object(key);
    if (!value.isDate())
        return std::nullopt;
    return value.toDate();
}

std::optional<PlistValue::Array> UserDefaults::array(const QString& key) const
{
    const PlistValue value = object(key);
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

std::optional<PlistValue::Dictionary> UserDefaults::dictionary(const QString& key) const
{
    const PlistValue value = object(key);
    if (!value.isDictionary())
        return std::nullopt;
    return value.toDictionary();
}

void UserDefaults::set(const QString& key, const PlistValue& value)
{
    change(key, value);
}

void UserDefaults::remove(const QString& key)
{
    // An invalid value is how change is told to remove, so calling set with one removes the key as
    // well.
    change(key, PlistValue());
}

// The common path of set and remove. Storing an equal value or removing an absent key returns
// early, with neither a save nor a signal.
void UserDefaults::change(const QString& key, const PlistValue& value)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = m_stored.find(key);
        if (!value.isValid()) {
            if (it == m_stored.end())
                return;
            m_stored.erase(it);
        } else {
            if (it != m_stored.end() && it.value() == value)
                return;
            m_stored.insert(key, value);
        }
        // One write covers every change made before it starts.
        if (!m_saveScheduled) {
            // Set under the same lock as the map. A change made before save takes its snapshot is
            // part of that snapshot; one made afterwards finds the flag cleared and queues another
            // save.
            m_saveScheduled = true;
            m_saveQueue.async([this] { save(); });
        }
    }
    // The lock is released by now, so a slot called directly may read or change settings without
    // waiting on a mutex its own thread holds. On a worker the signal is posted, so the caller can
    // go on before anyone has heard of the change.
    if (MainDelivery::isMainThread())
        Q_EMIT changed(key);
    else
        MainDelivery::post(this, [this, key] { Q_EMIT changed(key); });
}

bool UserDefaults::sync()
{
    // Running an empty job waits for the saves queued before it. The mutex is taken only
    // afterwards: save needs it too, so holding it during the wait would block both for good.
    m_saveQueue.sync([] {});
    std::lock_guard lock(m_mutex);
    return m_lastSaveOk;
}

void UserDefaults::save()
{
    QMap<QString, PlistValue> snapshot;
    {
        std::lock_guard lock(m_mutex);
        // QMap shares its data until one side changes, so the copy costs little while the lock is
        // held.
        snapshot = m_stored;
        // Cleared together with the copy, before the write starts. If it were cleared after the
        // write, a change made meanwhile would be missing from the snapshot and queue no save of
        // its own.
        m_saveScheduled = false;
    }
    QJsonObject root;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        root.insert(it.key(), encode(it.value()));
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);

    const QString folder = QFileInfo(m_filePath).absolutePath();
    DurableWrite::Result result;
    if (!AppFolders::ensureFolder(folder))
        result.message = QStringLiteral("could not create the folder %1").arg(folder);
    else
        result = DurableWrite::writeFile(m_filePath, bytes);
    // A failed write is logged and not tried again by itself. The settings stay in memory, and
    // since a save writes the whole map, the next change brings the file up to date.
    if (!result.ok)
        Log::line(kErrorTag,
            QStringLiteral("Could not save the settings to %1: %2").arg(m_filePath, result.message));
    std::lock_guard lock(m_mutex);
    m_lastSaveOk = result.ok;
}

// Called only by the constructor, before another thread can have the object, so m_stored is filled
// without the mutex. Loaded values are inserted directly and not through change, so loading
// neither signals nor queues a save.
void UserDefaults::load()
{
    QFile file(m_filePath);
    // An absent file simply means no settings yet and is not logged, unlike one that exists but
    // cannot be read.
    if (!file.exists())
        return;

    QString problem;
    QJsonObject root;
    const RegularFile regular = RegularFile::open(m_filePath);
    if (!regular.attach(file)) {
        // A false regular means that the open itself failed and holds the errno; otherwise it was
        // attaching to the QFile that failed.
        problem = regular ? file.errorString() : QString::fromLocal8Bit(std::strerror(regular.error()));
    } else {
        const QByteArray bytes = file.readAll();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        // The read error is tested first, since a read cut short would usually show up as a parse
        // error too and hide the real cause.
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
        else if (error.error != QJsonParseError::NoError)
            problem = QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset);
        else if (!document.isObject())
            problem = QStringLiteral("not a JSON object");
        else
            root = document.object();
    }
    file.close();

    if (!problem.isEmpty()) {
        // Keep the bytes for whoever wants to recover them; the next save replaces
        // the original.
        const QString copy = damagedCopyPath(m_filePath);
        // QFile::copy refuses to overwrite, so a copy kept from an earlier time has to go first.
        QFile::remove(copy);
        // A pipe or device in its place is never read.
        const bool copied = regular && QFile::copy(m_filePath, copy);
        Log::line(kErrorTag,
            QStringLiteral("The settings file %1 is damaged (%2); %3, starting with no settings")
                .arg(m_filePath, problem,
                    copied ? QStringLiteral("kept a copy at ") + copy : QStringLiteral("could not copy it")));
        return;
    }

    // Entries stand alone here: one that cannot be decoded is logged and left out while the others
    // load. It also disappears from the file at the next save, which writes only what m_stored
    // holds.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto value = decode(it.value()))
            m_stored.insert(it.key(), *value);
        else
            Log::line(kErrorTag,
                QStringLiteral("Skipped the unreadable setting \"%1\" in %2").arg(it.key(), m_filePath));
    }
}

} // namespace vt
