#pragma once

#include "library/SortField.h"
#include "library/TileTextSize.h"
#include "library/ViewMode.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vt {

class ImageLibrary;
class VideoPresence;

// What the toolbar of a catalog window shows, worked out from the library on
// every evaluation; the widgets only draw it.
namespace ToolbarModel {

struct ViewButton {
    ViewMode mode;
    QString symbol;
    QString help;
    QString action; // the menu command the button sends
};
const QList<ViewButton>& viewButtons();

// Which parts of the row show.
struct Visibility {
    bool findReminder = false;
    bool slideshow = false;
    bool gridSound = false;
    bool sizeMenu = false;
    bool operator==(const Visibility&) const = default;
};
// With `videos`, the list's videos are looked for through it.
Visibility visibility(const ImageLibrary& library, VideoPresence* videos = nullptr);

bool sortDisabled(const ImageLibrary& library);
bool directionButtonDisabled(const ImageLibrary& library);
QString sortMenuTitle(const ImageLibrary& library);
// The item's title for a sort identifier; none when it names no sort field.
std::optional<QString> sortItemTitle(const QString& id);
QString directionSymbol(bool ascending);

QString findReminderText(const QString& findText);
// Shown whole when there is room, cut at its end with at least 64 free, hidden below.
bool findReminderFits(double room, double full);

struct SizeItem {
    double size;
    QString title;
    bool checked;
    bool enabled;
};
const QList<double>& sizeSteps();
QList<SizeItem> sizeItems(double thumbnailSize, TileTextSize textSize);
QString sizeMenuLabel(double thumbnailSize);

// The item a slideshow started from the toolbar begins with: the one selected
// item when it is shown.
std::optional<QUuid> slideshowStartItem(const ImageLibrary& library);

} // namespace ToolbarModel
} // namespace vt
