#pragma once

#include "library/ImageLibrary.h"
#include "map/MapSlideshow.h"
#include "map/ui/MapFollowedWindow.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace vt::test {

// A catalog window as far as the map sees one.
class FakeCatalogWindow : public QWidget, public MapFollowedWindow {
public:
    explicit FakeCatalogWindow(const QString& name)
        : m_name(name)
    {
        setWindowTitle(name);
        resize(400, 300);
    }
    ImageLibrary library;
    // The window's slideshow as the map sees it; none by default.
    std::shared_ptr<MapSlideshow> slideshow;
    QStringList keys;
    std::optional<QString> note = QStringLiteral("grid: b.jpg");
    int textEditEnded = 0;

    ImageLibrary* mapLibrary() override { return &library; }
    MapSlideshow* mapSlideshow() override { return slideshow.get(); }
    QString mapCatalogName() const override { return m_name; }
    std::optional<QString> handleKeyFromMap(const QKeyEvent& event) override
    {
        keys << QKeySequence(event.key()).toString();
        return note;
    }
    void endTextEditForMap() override { ++textEditEnded; }
    QWidget* mapFollowedWidget() override { return this; }

private:
    QString m_name;
};

} // namespace vt::test
