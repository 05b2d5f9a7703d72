#include "infopane/ui/ListEditBlock.h"

#include "details/KeywordRules.h"
#include "infopane/ui/PaneFocus.h"
#include "infopane/ui/PaneText.h"
#include "infopane/ui/SuggestionPanel.h"
#include "library/ImageLibrary.h"
#include "library/Vocabulary.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {
namespace {

// A text that takes a single click.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent)
        , m_onClick(std::move(onClick))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onClick) {
            // The block may rebuild its rows: run once the click is over.
            QTimer::singleShot(0, this, m_onClick);
            return;
        }
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

QString highlightStyle(bool on)
{
    if (!on)
        return QStringLiteral("background: transparent;");
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    return QStringLiteral("background: rgba(%1,%2,%3,46); border-radius: 2px;")
        .arg(accent.red())
        .arg(accent.green())
        .arg(accent.blue());
}

bool deletionKey(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// --- Remove button

RemoveItemButton::RemoveItemButton(int size, const QString& help, QWidget* parent)
    : QToolButton(parent)
    , m_size(size)
{
    setFixedSize(18, 18);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolTip(help);
    setCursor(Qt::PointingHandCursor);
}

void RemoveItemButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PaneText::secondary(), 1));
    const double s = m_size;
    painter.translate((width() - s) / 2.0, (height() - s) / 2.0);
    painter.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
    painter.drawLine(QPointF(4.5, 4.5), QPointF(s - 4.5, s - 4.5));
    painter.drawLine(QPointF(s - 4.5, 4.5), QPointF(4.5, s - 4.5));
}

// --- Focus view

ListNavProxy::ListNavProxy(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("listNavProxy"));
    setFocusPolicy(Qt::ClickFocus);
    setGeometry(0, 0, 0, 0);
}

void ListNavProxy::focus()
{
    if (window() && isVisible())
        setFocus(Qt::OtherFocusReason);
}

void ListNavProxy::focusAsync()
{
    QPointer<ListNavProxy> self(this);
    const quint64 ticket = ++m_focusTicket;
    QTimer::singleShot(0, this, [self, ticket] {
        if (self && self->m_focusTicket == ticket)
            self->focus();
    });
}

bool ListNavProxy::answers(const QString& action) const
{
    return (action == QLatin1String("copy:") || action == QLatin1String("cut:")) && highlightedValue
        && highlightedValue();
}

void ListNavProxy::perform(const MenuItemState& item)
{
    const std::optional<QString> value = highlightedValue ? highlightedValue() : std::nullopt;
    if (!value)
        return;
    if (item.action == QLatin1String("copy:"))
        QApplication::clipboard()->setText(*value);
    else if (item.action == QLatin1String("cut:") && onDelete)
        onDelete(true);
}

bool ListNavProxy::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The highlighted value answers these before any menu shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool value = highlightedValue && highlightedValue();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape
            || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down
            || (value
                && (deletionKey(key) || key->matches(QKeySequence::Copy)
                    || key->matches(QKeySequence::Cut)))) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ListNavProxy::keyPressEvent(QKeyEvent* event)
{
    const std::optional<QString> value = highlightedValue ? highlightedValue() : std::nullopt;
    if (deletionKey(event) && value) {
        if (onDelete)
            onDelete(false);
        return;
    }
    if (event->matches(QKeySequence::Copy) && value) {
        QApplication::clipboard()->setText(*value);
        return;
    }
    if (event->matches(QKeySequence::Cut) && value) {
        if (onDelete)
            onDelete(true);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onReturn)
            onReturn();
        return;
    case Qt::Key_Escape:
        if (onEscape)
            onEscape();
        return;
    case Qt::Key_Down:
        if (onArrow)
            onArrow(1);
        return;
    case Qt::Key_Up:
        if (onArrow)
            onArrow(-1);
        return;
    default:
        break;
    }
    if (onTyped && onTyped(event))
        return;
    QWidget::keyPressEvent(event);
}

void ListNavProxy::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (PaneFocus::endsEntry(event) && onLostFocus)
        onLostFocus();
}

// --- The block

ListEditBlock::ListEditBlock(const EditorRequest& request, QWidget* parent)
    : PaneEditor(parent)
    , m_library(&request.library)
    , m_metaField(request.field.editField.value_or(MetaField::keywords))
    , m_label(request.field.label)
    , m_prompt(request.field.prompt.value_or(QStringLiteral("Click to add\u2026")))
    , m_ids(request.inputs.ids)
    , m_empty(request.inputs.selected.isEmpty())
{
    setObjectName(QStringLiteral("listEditor:") + MetaFields::rawValue(m_metaField));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(PaneText::fieldLabel(m_label, this), 0, Qt::AlignTop);
    m_column = new QWidget(this);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    layout->addWidget(m_column, 1);
    m_nav = new ListNavProxy(this);
    m_nav->onArrow = [this](int step) { moveHighlight(step); };
    m_nav->onReturn = [this] { activateHighlighted(); };
    m_nav->onEscape = [this] { escapeFromHighlight(); };
    m_nav->onLostFocus = [this] { highlightLostFocus(); };
    m_nav->onDelete = [this](bool copyFirst) { deleteHighlighted(copyFirst); };
    m_nav->highlightedValue = [this] { return highlightedValue(); };
    m_nav->onTyped = [this](QKeyEvent* event) { return typeOnHighlight(event); };
    if (!request.common.mixed)
        m_seedList = request.common.list;
    m_lastKey = reseedKey();
    rebuildRows();
}

ListEditBlock::~ListEditBlock()
{
    m_tearingDown = true;
    commitActive(QStringLiteral("teardown"));
    if (m_editorField)
        m_editorField->detach();
}

ListEditBlock::ReseedKey ListEditBlock::reseedKey() const
{
    return { m_seedList, m_editingRowID.has_value() || m_addEditing };
}

void ListEditBlock::refresh(const EditorRequest& request)
{
    m_seedList = request.common.mixed ? std::nullopt : std::optional<QStringList>(request.common.list);
    checkReseed();
}

void ListEditBlock::checkReseed()
{
    if (m_tearingDown)
        return;
    const ReseedKey now = reseedKey();
    const ReseedKey old = std::exchange(m_lastKey, now);
    if (old == now)
        return;
    if (!now.editing && !m_session->isDirty) {
        if (old.seed != now.seed || m_needsReseed)
            rebuildRows();
        return;
    }
    if (old.seed == now.seed)
        return;
    if (m_addEditing && !m_session->isDirty && typedText().isEmpty()) {
        // An empty add row holds nothing to keep: the rows follow at once (an
        // undo made from the open box), and the box stays open.
        m_needsReseed = false;
        seedRows();
        relayout();
        return;
    }
    m_needsReseed = true;
}

void ListEditBlock::seedRows()
{
    m_rows.clear();
    if (m_seedList) {
        for (const QString& value : *m_seedList)
            m_rows.append({ QUuid::createUuid(), value });
    }
}

void ListEditBlock::rebuildRows()
{
    m_needsReseed = false;
    seedRows();
    m_editingRowID.reset();
    m_addEditing = false;
    m_session->isDirty = false;
    switch (m_pendingHighlight.kind) {
    case Highlight::none:
        m_selectedRowID.reset();
        break;
    case Highlight::addRow:
        m_selectedRowID = m_addRowID;
        m_nav->focusAsync();
        break;
    case Highlight::value:
        m_selectedRowID.reset();
        for (const ListRow& row : std::as_const(m_rows)) {
            if (row.value == m_pendingHighlight.text) {
                m_selectedRowID = row.id;
                break;
            }
        }
        m_nav->focusAsync();
        break;
    }
    m_pendingHighlight = {};
    m_lastKey = reseedKey();
    relayout();
}

InfoPaneTextField* ListEditBlock::makeEditorField(const std::optional<QString>& ownValue)
{
    InfoPaneTextField::Options options;
    const MetaField field = m_metaField;
    options.completions
        = [field](const QString& typed) { return Vocabulary::shared().suggestions(field, typed); };
    options.arrowsNavigate = false;
    options.releaseFocusOnReturn = false;
    options.takesFocusOnMount = true;
    options.fieldName = m_label;
    options.keepsPastedLineBreaks = m_metaField == MetaField::keywords;
    options.ownValue = ownValue;
    options.leavesUndoWhileEmpty = m_addEditing;
    options.onCancel = [this] { cancelEdit(); };
    if (m_addEditing) {
        options.onCommit = [this](const QString& trigger) { commitAdd(trigger); };
    } else {
        const QUuid id = *m_editingRowID;
        options.onCommit = [this, id](const QString& trigger) {
            for (const ListRow& row : std::as_const(m_rows)) {
                if (row.id == id) {
                    const ListRow copy = row;
                    commitRowEdit(copy, trigger);
                    return;
                }
            }
        };
    }
    auto* editor = new InfoPaneTextField(m_session, std::move(options));
    editor->setObjectName(QStringLiteral("listEntry"));
    editor->showText(m_draft);
    connect(editor, &QLineEdit::textChanged, this, [this](const QString& text) { m_draft = text; });
    return editor;
}

void ListEditBlock::dropEditorField()
{
    if (!m_editorField && !m_editorBox)
        return;
    if (m_editorField) {
        m_editorField->detach();
        if (m_editorField->hasFocus())
            m_nav->focus();
        if (SuggestionPanel::shared().anchoredTo(m_editorField))
            SuggestionPanel::shared().hide();
    }
    if (m_editorBox) {
        m_editorBox->hide();
        m_editorBox->deleteLater();
    }
    m_editorField = nullptr;
    m_editorBox = nullptr;
}

void ListEditBlock::relayout()
{
    if (m_tearingDown)
        return;
    const std::optional<QUuid> target = m_addEditing ? std::optional<QUuid>(m_addRowID) : m_editingRowID;
    if (!target || *target != m_editorTarget || !m_editorBox)
        dropEditorField();
    auto* column = static_cast<QVBoxLayout*>(m_column->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != m_editorBox) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rowWidgets.clear();
    m_promptLabel = nullptr;
    const auto editorBox = [this, target](const std::optional<QString>& ownValue) -> QWidget* {
        if (!m_editorBox) {
            m_editorField = makeEditorField(ownValue);
            m_editorBox = EditRowParts::outlined(m_editorField, 2, 3, m_column);
            m_editorTarget = *target;
        }
        return m_editorBox;
    };
    if (m_empty) {
        column->addWidget(PaneText::caption(QStringLiteral("-"), m_column));
        return;
    }
    if (m_seedList) {
        for (const ListRow& row : std::as_const(m_rows)) {
            if (m_editingRowID == row.id) {
                column->addWidget(editorBox(row.value));
                continue;
            }
            auto* line = new QWidget(m_column);
            line->setObjectName(QStringLiteral("listRow"));
            line->setAttribute(Qt::WA_StyledBackground);
            line->setStyleSheet(
                QStringLiteral("QWidget#listRow { %1 }").arg(highlightStyle(m_selectedRowID == row.id)));
            auto* lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(2, 0, 2, 0);
            lineLayout->setSpacing(4);
            const QUuid id = row.id;
            auto* text = new ClickLabel(
                row.value, [this, id] { clickRow(id); }, line);
            QFont font = text->font();
            font.setPointSizeF(font.pointSizeF() * 0.9);
            text->setFont(font);
            text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            text->setToolTip(row.value);
            lineLayout->addWidget(text, 1);
            auto* remove = new RemoveItemButton(13, QStringLiteral("Remove"), line);
            const QString value = row.value;
            connect(remove, &QToolButton::clicked, this,
                [this, value] { QTimer::singleShot(0, this, [this, value] { removeItem(value); }); });
            lineLayout->addWidget(remove);
            column->addWidget(line);
            m_rowWidgets.insert(row.value, line);
        }
    } else {
        QLabel* mixed = PaneText::caption(QStringLiteral("Mixed"), m_column);
        mixed->setObjectName(QStringLiteral("mixedList"));
        column->addWidget(mixed);
    }
    if (m_addEditing) {
        column->addWidget(editorBox(std::nullopt));
    } else {
        auto* prompt = new ClickLabel(
            m_prompt, [this] { beginAdding(); }, m_column);
        prompt->setObjectName(QStringLiteral("listPrompt"));
        prompt->setWordWrap(true);
        QFont font = prompt->font();
        font.setItalic(true);
        font.setPointSizeF(font.pointSizeF() * 0.9);
        prompt->setFont(font);
        QColor tertiary = QApplication::palette().color(QPalette::WindowText);
        tertiary.setAlphaF(0.35f);
        prompt->setAttribute(Qt::WA_StyledBackground);
        prompt->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1,%2,%3,89); padding: 0 2px; %4 }")
                                  .arg(tertiary.red())
                                  .arg(tertiary.green())
                                  .arg(tertiary.blue())
                                  .arg(highlightStyle(m_selectedRowID == m_addRowID)));
        column->addWidget(prompt);
        m_promptLabel = prompt;
    }
    if (m_editorBox)
        m_editorBox->show();
}

QWidget* ListEditBlock::rowWidget(const QString& value) const
{
    return m_rowWidgets.value(value);
}

void ListEditBlock::clickRow(const QUuid& id)
{
    if (m_selectedRowID == id) {
        for (const ListRow& row : std::as_const(m_rows)) {
            if (row.id == id) {
                const ListRow copy = row;
                beginEdit(copy);
                return;
            }
        }
        return;
    }
    m_selectedRowID = id;
    relayout();
    m_nav->focus();
}

bool ListEditBlock::typeOnHighlight(QKeyEvent* event)
{
    // After a Return the add row is highlighted (or about to be, once the rows
    // are rebuilt); a letter typed there starts the next value instead of being
    // thrown away.
    const bool onAddRow
        = m_selectedRowID ? *m_selectedRowID == m_addRowID : m_pendingHighlight.kind == Highlight::addRow;
    const QString text = event->text();
    if (!onAddRow || text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    beginAdding();
    if (!m_editorField)
        return false;
    // The keys typed next must reach the box, not wait for its deferred focus.
    m_editorField->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(
        event->type(), event->key(), event->modifiers(), text, event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(m_editorField, &copy);
    return true;
}

void ListEditBlock::beginAdding()
{
    // A highlight still waiting for the rows belongs to the entry that ended,
    // and so does the focus it asked for.
    m_pendingHighlight = {};
    m_nav->cancelFocusAsync();
    m_draft.clear();
    m_session->isDirty = false;
    m_addEditing = true;
    m_selectedRowID.reset();
    relayout();
    checkReseed();
}

void ListEditBlock::beginEdit(const ListRow& row)
{
    m_draft = row.value;
    m_session->isDirty = false;
    m_editingRowID = row.id;
    m_selectedRowID.reset();
    relayout();
    checkReseed();
}

void ListEditBlock::moveHighlight(int step)
{
    QList<QUuid> order;
    for (const ListRow& row : std::as_const(m_rows))
        order.append(row.id);
    order.append(m_addRowID);
    const qsizetype at = m_selectedRowID ? order.indexOf(*m_selectedRowID) : -1;
    if (at < 0)
        m_selectedRowID = order.first();
    else
        m_selectedRowID = order[std::clamp<qsizetype>(at + step, 0, order.size() - 1)];
    relayout();
}

void ListEditBlock::activateHighlighted()
{
    if (!m_selectedRowID)
        return;
    if (*m_selectedRowID == m_addRowID) {
        beginAdding();
        return;
    }
    for (const ListRow& row : std::as_const(m_rows)) {
        if (row.id == *m_selectedRowID) {
            const ListRow copy = row;
            beginEdit(copy);
            return;
        }
    }
}

void ListEditBlock::escapeFromHighlight()
{
    m_selectedRowID.reset();
    relayout();
    infoPaneReturnFocusToGrid(m_nav);
}

void ListEditBlock::highlightLostFocus()
{
    if (m_editingRowID || m_addEditing || !m_selectedRowID)
        return;
    m_selectedRowID.reset();
    relayout();
}

std::optional<QString> ListEditBlock::highlightedValue() const
{
    if (!m_selectedRowID)
        return std::nullopt;
    for (const ListRow& row : m_rows) {
        if (row.id == *m_selectedRowID)
            return row.value;
    }
    return std::nullopt;
}

void ListEditBlock::deleteHighlighted(bool copyFirst)
{
    if (!m_selectedRowID)
        return;
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == *m_selectedRowID)
            at = i;
    }
    if (at < 0)
        return;
    const QString value = m_rows[at].value;
    if (copyFirst)
        QApplication::clipboard()->setText(value);
    const std::optional<QString> next
        = at + 1 < m_rows.size() ? std::optional<QString>(m_rows[at + 1].value) : std::nullopt;
    commitActive(QStringLiteral("teardown"));
    if (m_addEditing && !m_session->isDirty) {
        m_addEditing = false;
        m_draft.clear();
    }
    m_pendingHighlight = next ? Highlight { Highlight::value, *next } : Highlight { Highlight::addRow, {} };
    if (m_library)
        m_library->applyListItem(m_metaField, ImageLibrary::ListItemChange::remove(value), m_ids);
    relayout();
    checkReseed();
}

void ListEditBlock::commitActive(const QString& trigger)
{
    if (m_editingRowID) {
        for (const ListRow& row : std::as_const(m_rows)) {
            if (row.id == *m_editingRowID) {
                const ListRow copy = row;
                commitRowEdit(copy, trigger);
                return;
            }
        }
    }
    if (m_addEditing)
        commitAdd(trigger);
}

QString ListEditBlock::typedText() const
{
    if (m_session->pastedText)
        return *m_session->pastedText;
    if (m_session->textField)
        return m_session->textField->text();
    return m_draft;
}

void ListEditBlock::commitRowEdit(const ListRow& row, const QString& trigger)
{
    if (!m_session->isDirty) {
        m_editingRowID.reset();
        relayout();
        checkReseed();
        return;
    }
    m_session->isDirty = false;
    m_editingRowID.reset();
    const QString typed = typedText();
    const QString trimmed = typed.trimmed();
    const bool onReturn = trigger == QLatin1String("return");
    if (!trimmed.isEmpty()) {
        if (typed != row.value) {
            QString shown = typed;
            if (m_metaField == MetaField::keywords) {
                const QStringList items = KeywordRules::typedItems(typed);
                if (!items.isEmpty())
                    shown = items.first();
            }
            m_pendingHighlight = onReturn ? Highlight { Highlight::value, shown } : Highlight {};
            if (m_library)
                m_library->applyListItem(
                    m_metaField, ImageLibrary::ListItemChange::replace(row.value, typed), m_ids);
        }
    } else {
        m_pendingHighlight = onReturn ? Highlight { Highlight::addRow, {} } : Highlight {};
        if (m_library)
            m_library->applyListItem(m_metaField, ImageLibrary::ListItemChange::remove(row.value), m_ids);
    }
    m_draft.clear();
    relayout();
    checkReseed();
}

void ListEditBlock::commitAdd(const QString& trigger)
{
    if (!m_session->isDirty) {
        const QString shown = m_session->textField ? m_session->textField->text() : m_draft;
        if (shown.isEmpty())
            return;
        m_addEditing = false;
        relayout();
        checkReseed();
        return;
    }
    m_session->isDirty = false;
    const QString typed = typedText();
    if (typed.trimmed().isEmpty()) {
        m_addEditing = false;
        m_draft.clear();
        relayout();
        checkReseed();
        return;
    }
    m_addEditing = false;
    m_draft.clear();
    m_pendingHighlight
        = trigger == QLatin1String("return") ? Highlight { Highlight::addRow, {} } : Highlight {};
    const bool changed
        = m_library && m_library->applyListItem(m_metaField, ImageLibrary::ListItemChange::add(typed), m_ids);
    if (!changed && !m_tearingDown) {
        // Nothing new: the add row opens again, empty.
        m_addEditing = true;
        m_pendingHighlight = {};
        if (m_editorField)
            m_editorField->showText(QString());
    }
    relayout();
    checkReseed();
}

void ListEditBlock::cancelEdit()
{
    m_session->isDirty = false;
    m_editingRowID.reset();
    m_addEditing = false;
    m_draft.clear();
    QWidget* field = m_session->textField;
    if (m_editorField)
        m_editorField->detach();
    if (field)
        infoPaneReturnFocusToGrid(field);
    relayout();
    checkReseed();
}

void ListEditBlock::removeItem(const QString& value)
{
    commitActive(QStringLiteral("teardown"));
    if (m_addEditing && !m_session->isDirty) {
        m_addEditing = false;
        m_draft.clear();
    }
    m_pendingHighlight = {};
    if (m_library)
        m_library->applyListItem(m_metaField, ImageLibrary::ListItemChange::remove(value), m_ids);
    relayout();
    checkReseed();
}

} // namespace vt
