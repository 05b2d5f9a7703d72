#include "settings/MapSettingsModel.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace vt {

namespace {

struct ChoiceRow {
    const char* key;
    const char* what;
    QStringList options; // the first is the fallback, but for the map windows
    QString fallback;
};

struct SwitchRow {
    const char* key;
    const char* what;
    bool fallback;
};

const ChoiceRow& row(MapSettingsModel::Choice setting)
{
    static const ChoiceRow rows[] = {
        { "VT.map.windows", "mapWindows", { QStringLiteral("one"), QStringLiteral("each") },
            QStringLiteral("each") },
        { "VT.map.style", "style",
            { QStringLiteral("standardLight"), QStringLiteral("standardDark"), QStringLiteral("satellite"),
                QStringLiteral("hybrid") },
            QStringLiteral("standardLight") },
        { "VT.map.travelStyle.manual", "manualTravel",
            { QStringLiteral("cut"), QStringLiteral("fly"), QStringLiteral("hop"),
                QStringLiteral("ballistic") },
            QStringLiteral("cut") },
        { "VT.map.travelStyle.slideshow", "slideshowTravel",
            { QStringLiteral("cut"), QStringLiteral("fly"), QStringLiteral("hop"),
                QStringLiteral("ballistic") },
            QStringLiteral("fly") },
    };
    return rows[int(setting)];
}

const SwitchRow& row(MapSettingsModel::Switch setting)
{
    static const SwitchRow rows[] = {
        { "VT.map.thumbnailBelowPin", "thumbnailBelowPin", false },
        { "VT.map.showsScale", "showsScaleBar", true },
        { "VT.map.loupe", "showLoupe", false },
        { "VT.map.loupeZoomPanel", "showLoupeZoomPanel", true },
    };
    return rows[int(setting)];
}

} // namespace

MapSettingsModel::MapSettingsModel(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_observer = NotificationCenter::shared().observe(
        kChanged, this, [this](const Notification&) { Q_EMIT changed(); });
}

MapSettingsModel::~MapSettingsModel()
{
    NotificationCenter::shared().removeObserver(m_observer);
}

QString MapSettingsModel::choice(Choice setting) const
{
    const ChoiceRow& r = row(setting);
    const PlistValue stored = m_defaults.object(QString::fromLatin1(r.key));
    if (stored.isString() && r.options.contains(stored.toString()))
        return stored.toString();
    return r.fallback;
}

void MapSettingsModel::setChoice(Choice setting, const QString& raw)
{
    const ChoiceRow& r = row(setting);
    if (!r.options.contains(raw))
        return;
    const QString before = choice(setting);
    m_defaults.set(QString::fromLatin1(r.key), raw);
    if (raw != before)
        NotificationCenter::shared().post(
            kChanged, { { QStringLiteral("what"), QString::fromLatin1(r.what) } });
}

bool MapSettingsModel::isOn(Switch setting) const
{
    const SwitchRow& r = row(setting);
    const PlistValue stored = m_defaults.object(QString::fromLatin1(r.key));
    return stored.isBool() ? stored.toBool() : r.fallback;
}

void MapSettingsModel::setOn(Switch setting, bool on)
{
    const SwitchRow& r = row(setting);
    const bool before = isOn(setting);
    m_defaults.set(QString::fromLatin1(r.key), on);
    if (on != before)
        NotificationCenter::shared().post(
            kChanged, { { QStringLiteral("what"), QString::fromLatin1(r.what) } });
}

QStringList MapSettingsModel::options(Choice setting)
{
    return row(setting).options;
}

QString MapSettingsModel::key(Choice setting)
{
    return QString::fromLatin1(row(setting).key);
}

QString MapSettingsModel::key(Switch setting)
{
    return QString::fromLatin1(row(setting).key);
}

QString MapSettingsModel::what(Choice setting)
{
    return QString::fromLatin1(row(setting).what);
}

QString MapSettingsModel::what(Switch setting)
{
    return QString::fromLatin1(row(setting).what);
}

} // namespace vt
