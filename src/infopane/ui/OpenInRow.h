#pragma once

#include "help/OpenIn.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QPushButton;

namespace vt {

class ElidedPushButton;

// The "Open in" button and the "Open With" menu of the info pane: the
// applications able to open every given file, found in the background.
class OpenInRow : public QWidget {
    Q_OBJECT
public:
    // The applications are looked for in the places given, the run's by default.
    explicit OpenInRow(QWidget* parent = nullptr, OpenIn::Places places = OpenIn::runPlaces());

    // Starts finding the applications anew; a late answer for an earlier list is dropped.
    void setPaths(const QStringList& paths);
    // The same with the key of the paths' applications worked out already.
    void setPaths(const QStringList& paths, const std::optional<OpenIn::Key>& key);
    const QStringList& paths() const { return m_paths; }
    const std::optional<OpenInApps>& apps() const { return m_apps; }
    ElidedPushButton* openButton() const { return m_open; }
    QPushButton* menuButton() const { return m_menu; }

Q_SIGNALS:
    void appsChanged();

private:
    void show(const std::optional<OpenInApps>& apps);
    void openWith(const QString& app);

    const OpenIn::Places m_places;
    QStringList m_paths;
    std::optional<OpenInApps> m_apps;
    quint64 m_generation = 0;
    ElidedPushButton* m_open = nullptr;
    QPushButton* m_menu = nullptr;
};

} // namespace vt
