#include "settings/GridSettingsModel.h"

#include "library/TileDetailPrefs.h"
#include "platform/UserDefaults.h"

namespace vt {

GridSettingsModel::GridSettingsModel(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

TileDetails GridSettingsModel::current() const
{
    return TileDetailPrefs::newCatalogDetails(m_defaults);
}

bool GridSettingsModel::line(TileDetails line) const
{
    return current().contains(line);
}

void GridSettingsModel::setLine(TileDetails line, bool on)
{
    TileDetails details = current();
    if (on) {
        if (!details.contains(line) && line != TileDetails::locationBadge
            && details.lines().size() >= TileDetails::maxLines)
            return;
        details = details.united(line);
    } else {
        details = details.subtracting(line);
    }
    store(details);
}

bool GridSettingsModel::badge(TileDetails bit, bool hide) const
{
    return current().contains(bit) != hide;
}

void GridSettingsModel::setBadge(TileDetails bit, bool hide, bool on)
{
    TileDetails details = current();
    details = on != hide ? details.united(bit) : details.subtracting(bit);
    store(details);
}

qsizetype GridSettingsModel::lineCount() const
{
    return current().lines().size();
}

bool GridSettingsModel::lineEnabled(TileDetails line) const
{
    const TileDetails details = current();
    return details.contains(line) || details.lines().size() < TileDetails::maxLines;
}

bool GridSettingsModel::showsLimitNote() const
{
    return lineCount() >= TileDetails::maxLines;
}

TileTextSize GridSettingsModel::textSize() const
{
    return TileDetailPrefs::newCatalogTextSize(m_defaults);
}

void GridSettingsModel::setTextSize(TileTextSize size)
{
    m_defaults.set(TileDetailPrefs::textSizeKey(), size.rawValue());
    Q_EMIT changed();
}

void GridSettingsModel::store(TileDetails details)
{
    m_defaults.set(TileDetailPrefs::detailsKey(), qint64(details.sanitized().rawValue));
    Q_EMIT changed();
}

} // namespace vt
