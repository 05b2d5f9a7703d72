#include "settings/MapSettingsModel.h"

#include "map/MapPrefs.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace vt {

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
    switch (setting) {
    case Choice::mapWindows:
        return MapKinds::rawValue(MapPrefs::mapWindows(m_defaults));
    case Choice::style:
        return MapKinds::rawValue(MapPrefs::mapStyle(m_defaults));
    case Choice::manualTravel:
        return MapKinds::rawValue(MapPrefs::manualTravelStyle(m_defaults));
    case Choice::slideshowTravel:
        return MapKinds::rawValue(MapPrefs::slideshowTravelStyle(m_defaults));
    }
    return {};
}

void MapSettingsModel::setChoice(Choice setting, const QString& raw)
{
    switch (setting) {
    case Choice::mapWindows:
        if (const auto mode = MapKinds::windowsMode(raw))
            MapPrefs::setMapWindows(m_defaults, *mode);
        return;
    case Choice::style:
        if (const auto style = MapKinds::style(raw))
            MapPrefs::setMapStyle(m_defaults, *style);
        return;
    case Choice::manualTravel:
        if (const auto style = MapKinds::travelStyle(raw))
            MapPrefs::setManualTravelStyle(m_defaults, *style);
        return;
    case Choice::slideshowTravel:
        if (const auto style = MapKinds::travelStyle(raw))
            MapPrefs::setSlideshowTravelStyle(m_defaults, *style);
        return;
    }
}

bool MapSettingsModel::isOn(Switch setting) const
{
    switch (setting) {
    case Switch::thumbnailBelowPin:
        return MapPrefs::thumbnailBelowPin(m_defaults);
    case Switch::showsScaleBar:
        return MapPrefs::showsScaleBar(m_defaults);
    case Switch::showLoupe:
        return MapPrefs::showLoupe(m_defaults);
    case Switch::showLoupeZoomPanel:
        return MapPrefs::showLoupeZoomPanel(m_defaults);
    }
    return false;
}

void MapSettingsModel::setOn(Switch setting, bool on)
{
    switch (setting) {
    case Switch::thumbnailBelowPin:
        MapPrefs::setThumbnailBelowPin(m_defaults, on);
        return;
    case Switch::showsScaleBar:
        MapPrefs::setShowsScaleBar(m_defaults, on);
        return;
    case Switch::showLoupe:
        MapPrefs::setShowLoupe(m_defaults, on);
        return;
    case Switch::showLoupeZoomPanel:
        MapPrefs::setShowLoupeZoomPanel(m_defaults, on);
        return;
    }
}

QStringList MapSettingsModel::options(Choice setting)
{
    QStringList raw;
    switch (setting) {
    case Choice::mapWindows:
        for (MapWindowsMode mode : MapKinds::allWindowsModes())
            raw << MapKinds::rawValue(mode);
        break;
    case Choice::style:
        for (MapStyle style : MapKinds::allStyles())
            raw << MapKinds::rawValue(style);
        break;
    case Choice::manualTravel:
    case Choice::slideshowTravel:
        for (MapTravelStyle style : MapKinds::allTravelStyles())
            raw << MapKinds::rawValue(style);
        break;
    }
    return raw;
}

} // namespace vt
