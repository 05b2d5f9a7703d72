#pragma once

#include "map/MapKeyHold.h"
#include "platform/ui/CommandWindow.h"

#include <QWidget>

#include <memory>

namespace vt {

class CommandResponder;
class MapClock;
class MapFollowedWindow;

// The map window. When it is the active window, the arrow keys and the space
// bar act on the catalog window the map follows; while an arrow repeats the
// map's updates are held (MapKeyHold). Becoming active ends text editing in
// every catalog window. Ctrl+L and Ctrl+W close it.
class MapWindow : public QWidget, public CommandWindow {
    Q_OBJECT
public:
    explicit MapWindow(std::shared_ptr<MapClock> clock, QWidget* parent = nullptr);
    ~MapWindow() override;

    MapKeyHold& keyHold() { return m_hold; }
    bool anyArrowKeyDown() const;

    // The catalog window followed now; set by the controller.
    std::function<MapFollowedWindow*()> followed;
    // The commands of the window (its controller).
    CommandResponder* commands = nullptr;
    CommandResponder* windowCommands() override { return commands; }

    // What the window does with a key press: forwarded and consumed or not.
    bool handleMapKey(const QKeyEvent& event);

Q_SIGNALS:
    void closing();
    void moved();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MapKeyHold m_hold;
};

} // namespace vt
