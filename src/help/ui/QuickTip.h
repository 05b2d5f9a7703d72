#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QAbstractItemView;
class QLabel;
class QWidget;

namespace vt {

// The one hover tip of the application: a small panel that shows half a
// second after the pointer rests on something with a tip text and goes as
// soon as it leaves. It never takes focus or clicks. Main thread.
class QuickTip : public QObject {
    Q_OBJECT
public:
    static QuickTip& shared();
    static constexpr int kDelayMs = 500;

    // Hides any tip and shows this text after the delay, unless hidden first;
    // the tip belongs to the window of `over`, the widget it is about.
    void schedule(const QString& text, QWidget* over = nullptr);
    void hide();

    bool pending() const { return m_pending.isActive(); }
    bool showing() const;
    QString text() const;
    QWidget* panel() const { return m_panel; }

private:
    QuickTip();
    void show();
    QWidget* makePanel();

    QPointer<QWidget> m_panel;
    QLabel* m_label = nullptr;
    QTimer m_pending;
    QString m_text;
    QPointer<QWidget> m_over;
};

// A tip over a widget: entering it schedules the tip, leaving, hiding or
// losing the text hides it. Clicks reach the widget as before.
class QuickTipArea : public QObject {
    Q_OBJECT
public:
    // Made once per widget (owned by it); later calls set its text.
    static QuickTipArea* attach(QWidget* widget, std::optional<QString> text);
    static QuickTipArea* of(QWidget* widget);

    void setTipText(std::optional<QString> text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit QuickTipArea(QWidget* widget);
    std::optional<QString> m_text;
};

// Tips over the cells of an item view: each cell's tip is its tool-tip text;
// moving to another cell hides the tip and waits anew.
class QuickTipCells : public QObject {
    Q_OBJECT
public:
    static QuickTipCells* attach(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit QuickTipCells(QAbstractItemView* view);
    QAbstractItemView* m_view;
    QPersistentModelIndex m_cell;
};

} // namespace vt
