#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QFrame;
class QListWidget;
class QWidget;

namespace vt {

// The one drop-down list of saved values under the list field being typed in.
// It never takes the keyboard focus: the field forwards arrows, Return, Tab and
// Escape, and a click on a row picks it. Hidden when the field's window moves,
// resizes or stops being active, or the pane scrolls. Main thread only.
class SuggestionPanel : public QObject {
    Q_OBJECT
public:
    static SuggestionPanel& shared();

    // Shows the candidates under the field, or hides the panel when there are
    // none or the field has no visible place in a window.
    void show(const QStringList& candidates, QWidget* field, std::function<void(const QString&)> onPick);
    void hide();
    // +1 down, -1 up; the first press highlights the first (down) or last (up) row.
    void moveHighlight(int delta);
    // The highlighted candidate while the panel is shown.
    std::optional<QString> highlighted() const;
    bool isVisible() const;
    bool anchoredTo(const QWidget* field) const { return field && m_anchor == field; }
    QStringList candidates() const { return m_candidates; }
    // The panel's window (tests look at its size).
    QWidget* panel() const;
    void pick(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SuggestionPanel() = default;
    void ensurePanel();
    bool position(QWidget* field);
    void installObservers(QWidget* field);
    void removeObservers();

    QPointer<QFrame> m_panel;
    QListWidget* m_table = nullptr;
    QStringList m_candidates;
    std::function<void(const QString&)> m_onPick;
    QPointer<QWidget> m_anchor;
    QList<QPointer<QObject>> m_watched;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vt
