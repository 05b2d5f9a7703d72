#pragma once

#include "infopane/EditDraft.h"
#include "infopane/ui/BandView.h"
#include "infopane/ui/CaptionTextView.h"
#include "infopane/ui/InfoPaneTextField.h"
#include "library/MetaField.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QToolButton;

class QPainter;

namespace vt {

// An annotation editor of the pane. The pane hands the same editor every
// request while the editor's identity stays; the editor brings itself up to date.
class PaneEditor : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh(const EditorRequest& request) = 0;
};

// The small crossed square of the rejected rating.
class RejectedBox : public QWidget {
    Q_OBJECT
public:
    RejectedBox(bool active, int size, QColor colour, QWidget* parent = nullptr);
    void set(bool active, QColor colour);
    bool active() const { return m_active; }
    // Draws the box of side `size` centred in `area`: red when active.
    static void paint(QPainter& painter, const QRectF& area, double size, bool active, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active;
    int m_size;
    QColor m_colour;
};

// Five stars and a reject box that set the rating of every selected item.
class RatingEditRow : public PaneEditor {
    Q_OBJECT
public:
    RatingEditRow(const EditorRequest& request, QWidget* parent = nullptr);
    void refresh(const EditorRequest& request) override;
    // The rating shown (none: no rating or mixed) and whether the items differ.
    std::optional<qint64> shownRating() const { return m_shown; }
    bool isMixed() const { return m_mixed; }
    QToolButton* star(int n) const { return m_stars.value(n - 1); }
    QToolButton* rejectButton() const { return m_reject; }

private:
    void clickStar(int n);
    void clickReject();

    QPointer<ImageLibrary> m_library;
    QSet<QUuid> m_ids;
    std::optional<qint64> m_shown;
    bool m_mixed = false;
    QList<QToolButton*> m_stars;
    QToolButton* m_reject = nullptr;
    RejectedBox* m_box = nullptr;
    QWidget* m_controls = nullptr;
    QLabel* m_none = nullptr;
};

// The caption: a text of several lines, stored for the items it was typed for
// when the entry ends or the row goes.
class CaptionEditRow : public PaneEditor {
    Q_OBJECT
public:
    CaptionEditRow(const EditorRequest& request, QWidget* parent = nullptr);
    ~CaptionEditRow() override;
    void refresh(const EditorRequest& request) override;
    void commit(const QString& trigger);
    void cancel();
    CaptionKeyTextView* textView() const { return m_view; }
    QString seedValue() const { return m_draft.value(); }

private:
    QPointer<ImageLibrary> m_library;
    QSet<QUuid> m_ids;
    EditDraft m_draft;
    std::shared_ptr<CaptionEditSession> m_session = std::make_shared<CaptionEditSession>();
    CaptionKeyTextView* m_view = nullptr;
    QLabel* m_mixed = nullptr;
};

// One IPTC text field in a single line.
class TextFieldEditRow : public PaneEditor {
    Q_OBJECT
public:
    TextFieldEditRow(const EditorRequest& request, QWidget* parent = nullptr);
    ~TextFieldEditRow() override;
    void refresh(const EditorRequest& request) override;
    void commit(const QString& trigger);
    void cancel();
    InfoPaneTextField* field() const { return m_field; }
    QString seedValue() const { return m_draft.value(); }

private:
    QPointer<ImageLibrary> m_library;
    MetaField m_metaField;
    QSet<QUuid> m_ids;
    EditDraft m_draft;
    std::shared_ptr<TextEditSession> m_session = std::make_shared<TextEditSession>();
    InfoPaneTextField* m_field = nullptr;
    QLabel* m_mixed = nullptr;
};

namespace EditRowParts {
// The "Mixed values" mark beside an editor.
QLabel* mixedMark(QWidget* parent);
// The outlined box a text field sits in.
QWidget* outlined(QWidget* field, int horizontal, int vertical, QWidget* parent);
} // namespace EditRowParts

} // namespace vt
