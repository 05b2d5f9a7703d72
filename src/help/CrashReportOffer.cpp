/*
 * Splits the launch check between two threads: the settings are read and written on the calling
 * thread, while the disk search and the scrubbing run on a pool thread, so slow disks don't delay
 * the launch. The result then returns to the main thread for the offer callback. A name stored by
 * recordOffered is what askedAbout reads at a later launch to skip that report.
 */
#include "help/CrashReportOffer.h"

#include "platform/MainDelivery.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>

namespace vt::CrashReportOffer {
namespace {

// A report is a few hundred lines; anything far larger is not one of ours.
constexpr qint64 kMaxReportBytes = 16 * 1024 * 1024;

// A missing key gives an empty set, and list entries that are not strings are passed over.
QSet<QString> askedAbout(UserDefaults& defaults)
{
    QSet<QString> names;
    if (const auto list = defaults.array(QString::fromLatin1(kAskedAboutKey))) {
        for (const PlistValue& v : *list) {
            if (v.isString())
                names.insert(v.toString());
        }
    }
    return names;
}

} // namespace

std::optional<Offer> find(const QStringList& folders, const QDateTime& since, const QSet<QString>& skipping)
{
    const std::optional<CrashReport::Found> found
        = CrashReport::newest(folders, since, skipping, QStringLiteral("Vantorelle"));
    if (!found)
        return std::nullopt;
    const QString model = CrashReport::machineModel();
    const QString system = CrashReport::systemVersion();
    QFile file(found->path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxReportBytes)
        return std::nullopt;
    // Bytes that are not valid UTF-8 reject the whole report, so no half-decoded text reaches the
    // scrub.
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    if (decode.hasError())
        return std::nullopt;
    if (found->kind == CrashReport::Kind::hang)
        return Offer { *found, CrashReport::hangText(text, model, system) };
    const std::optional<QString> summary = CrashReport::crashText(text, model, system);
    if (!summary)
        return std::nullopt;
    return Offer { *found, *summary };
}

void checkAtLaunch(UserDefaults& defaults, const QStringList& folders, const QDateTime& now, QObject* context,
    std::function<void(const Offer&)> offer)
{
    const QString lastKey = QString::fromLatin1(kLastLaunchKey);
    const auto stored = defaults.date(lastKey);
    // The old time has to be read before the next statement overwrites it. With none stored, the
    // search reaches back 86400 seconds, one day.
    const QDateTime since = stored ? stored->toDateTime() : now.addSecs(-86400);
    defaults.set(lastKey, PlistDate::fromDateTime(now));
    const QSet<QString> skipping = askedAbout(defaults);
    QPointer<QObject> guard(context);
    WorkPool::start([folders, since, skipping, guard, offer = std::move(offer)] {
        const std::optional<Offer> found = find(folders, since, skipping);
        if (!found)
            return;
        // The guard is read on the main thread only, where its object lives.
        MainDelivery::post([guard, found = *found, offer] {
            if (guard)
                offer(found);
        });
    });
}

void recordOffered(UserDefaults& defaults, const QString& fileName)
{
    const QString key = QString::fromLatin1(kAskedAboutKey);
    PlistValue::Array list = defaults.array(key).value_or(PlistValue::Array {});
    list.append(PlistValue(fileName));
    // The newest name is at the end, so the oldest go first: 50 stored names plus this one make
    // 51, and one is dropped.
    while (list.size() > kAskedAboutLimit)
        list.removeFirst();
    defaults.set(key, list);
}

} // namespace vt::CrashReportOffer
