#include "relocate/ui/LocateReviewSheet.h"

#include "relocate/LocateReviewModel.h"
#include "relocate/LocateWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace vt {

namespace {

using Kind = LocateMissing::Match::Kind;

QString fileName(const QString& path)
{
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A label that elides its one line in the middle, showing the whole text as its tip.
class MiddleElided : public QLabel {
public:
    MiddleElided(QString text, int lines, QWidget* parent)
        : QLabel(parent)
        , m_text(std::move(text))
        , m_lines(lines)
    {
        setToolTip(m_text);
        setMinimumWidth(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void setElidedText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setToolTip(m_text);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.horizontalAdvance(m_text), metrics.lineSpacing() * m_lines };
    }
    QSize minimumSizeHint() const override { return { 60, QFontMetrics(font()).lineSpacing() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QFontMetrics metrics(font());
        const int width = contentsRect().width();
        QString shown = metrics.elidedText(m_text, Qt::ElideMiddle, width);
        if (m_lines > 1 && metrics.horizontalAdvance(m_text) > width) {
            // Two lines: the first as much as fits, the rest elided in the middle.
            int cut = m_text.size();
            while (cut > 1 && metrics.horizontalAdvance(m_text.left(cut)) > width)
                --cut;
            const QString rest = metrics.elidedText(m_text.sliced(cut), Qt::ElideMiddle, width);
            shown = m_text.left(cut) + QLatin1Char('\n') + rest;
        }
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_text;
    int m_lines;
};

QFont callout(QFont font)
{
    font.setPointSizeF(font.pointSizeF() * 0.92);
    return font;
}

} // namespace

LocateReviewSheet::LocateReviewSheet(std::shared_ptr<LocateReviewModel> model, QWidget* window, Done done)
    : QDialog(window, Qt::Sheet)
    , m_keep(std::move(model))
    , m_model(*m_keep)
    , m_done(std::move(done))
{
    setObjectName(QStringLiteral("locateReview"));
    setWindowTitle(LocateWords::title());
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    setMinimumSize(700, 400);
    resize(820, 520);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);
    auto* heading = new QLabel(LocateWords::reviewTitle(), this);
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    stack->addWidget(heading);
    auto* explanation = new QLabel(LocateWords::reviewExplanation(), this);
    explanation->setWordWrap(true);
    explanation->setFont(callout(explanation->font()));
    explanation->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(explanation);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("rows"));
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(0);
    for (const LocateRow& row : m_model.rows())
        rows->addWidget(makeRow(row, list));
    rows->addStretch(1);
    scroll->setWidget(list);
    stack->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    auto* all = new QPushButton(LocateWords::selectAll(), this);
    all->setObjectName(QStringLiteral("selectAll"));
    all->setAutoDefault(false);
    connect(all, &QPushButton::clicked, this, [this] { m_model.selectAll(); });
    auto* none = new QPushButton(LocateWords::deselectAll(), this);
    none->setObjectName(QStringLiteral("deselectAll"));
    none->setAutoDefault(false);
    connect(none, &QPushButton::clicked, this, [this] { m_model.deselectAll(); });
    auto* cancel = new QPushButton(LocateWords::cancel(), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &LocateReviewSheet::reject);
    m_reconnect = new QPushButton(this);
    m_reconnect->setObjectName(QStringLiteral("reconnect"));
    m_reconnect->setDefault(true);
    connect(m_reconnect, &QPushButton::clicked, this, &LocateReviewSheet::accept);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_reconnect);
    stack->addLayout(buttons);

    connect(&m_model, &LocateReviewModel::changed, this, &LocateReviewSheet::refresh);
    refresh();
}

QWidget* LocateReviewSheet::makeRow(const LocateRow& row, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("row"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    const QUuid id = row.asset.id();

    auto* box = new QCheckBox(line);
    box->setObjectName(QStringLiteral("tick"));
    connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
        if (on != m_model.ticked().contains(id))
            m_model.setTicked(id, on);
    });
    m_boxes.insert(id, box);
    layout->addWidget(box);

    auto* thumbnail = new QLabel(line);
    thumbnail->setFixedSize(48, 48);
    thumbnail->setAlignment(Qt::AlignCenter);
    if (!row.thumbnail.isNull()) {
        thumbnail->setPixmap(QPixmap::fromImage(row.thumbnail.scaled(48 * devicePixelRatio(),
            48 * devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        QColor fill = palette().color(QPalette::PlaceholderText);
        fill.setAlphaF(0.15);
        thumbnail->setAutoFillBackground(true);
        QPalette p = thumbnail->palette();
        p.setColor(QPalette::Window, fill);
        thumbnail->setPalette(p);
    }
    layout->addWidget(thumbnail);

    auto* text = new QWidget(line);
    text->setFixedWidth(220);
    auto* lines = new QVBoxLayout(text);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto* name = new MiddleElided(fileName(row.asset.path()), 1, text);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    lines->addWidget(name);
    auto* status = new QLabel(m_model.status(row), text);
    status->setObjectName(QStringLiteral("status"));
    QFont caption = status->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    status->setFont(caption);
    status->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(status);
    layout->addWidget(text);

    auto* arrow = new QLabel(QStringLiteral("\u2192"), line);
    arrow->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(arrow);
    layout->addWidget(found(row, line), 1);
    return line;
}

QWidget* LocateReviewSheet::found(const LocateRow& row, QWidget* parent)
{
    const QStringList paths = LocateReviewModel::pickerPaths(row);
    if (!paths.isEmpty())
        return picker(row, paths, parent);
    if (row.match.kind == Kind::notFound) {
        auto* none = new QLabel(QStringLiteral("-"), parent);
        none->setForegroundRole(QPalette::PlaceholderText);
        return none;
    }
    auto* label = new MiddleElided(m_model.offer(row.asset.id(), row.match.paths.first()), 2, parent);
    label->setObjectName(QStringLiteral("found"));
    label->setFont(callout(label->font()));
    m_labels.insert(row.asset.id(), label);
    return label;
}

QComboBox* LocateReviewSheet::picker(const LocateRow& row, const QStringList& paths, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("picker"));
    box->setMaximumWidth(420);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    box->addItem(LocateWords::chooseFile());
    for (const QString& path : paths)
        box->addItem(m_model.label(path), path);
    const QUuid id = row.asset.id();
    connect(box, &QComboBox::activated, this, [this, box, id](int index) {
        m_model.choose(
            id, index <= 0 ? std::nullopt : std::optional<QString>(box->itemData(index).toString()));
    });
    m_pickers.insert(id, box);
    return box;
}

void LocateReviewSheet::refresh()
{
    for (const LocateRow& row : m_model.rows()) {
        const QUuid id = row.asset.id();
        if (QCheckBox* box = m_boxes.value(id)) {
            const QSignalBlocker quiet(box);
            box->setChecked(m_model.ticked().contains(id));
            box->setEnabled(m_model.reconnectable(row));
        }
        if (QComboBox* box = m_pickers.value(id)) {
            const QSignalBlocker quiet(box);
            // Files other ticked rows hold are shown as theirs and cannot be picked.
            if (auto* items = qobject_cast<QStandardItemModel*>(box->model())) {
                for (int i = 1; i < box->count(); ++i) {
                    const QString path = box->itemData(i).toString();
                    if (QStandardItem* item = items->item(i)) {
                        item->setText(m_model.offer(id, path));
                        item->setEnabled(!m_model.takenBy(id, path));
                    }
                }
            }
            const std::optional<QString> choice = m_model.choice(id);
            const int index = choice ? box->findData(*choice) : 0;
            box->setCurrentIndex(index < 0 ? 0 : index);
        }
        if (auto* label = static_cast<MiddleElided*>(m_labels.value(id)); label && !row.match.paths.isEmpty())
            label->setElidedText(m_model.offer(id, row.match.paths.first()));
    }
    const qsizetype count = m_model.chosen().size();
    m_reconnect->setText(LocateWords::reconnectButton(count));
    m_reconnect->setEnabled(count > 0);
}

void LocateReviewSheet::reject()
{
    finish(std::nullopt);
}

void LocateReviewSheet::accept()
{
    const QHash<QUuid, QString> chosen = m_model.chosen();
    // Return does nothing while there is nothing to reconnect.
    if (chosen.isEmpty())
        return;
    finish(chosen);
}

void LocateReviewSheet::finish(const std::optional<QHash<QUuid, QString>>& chosen)
{
    if (!m_done)
        return;
    Done done = std::exchange(m_done, {});
    QDialog::done(chosen ? Accepted : Rejected);
    done(chosen);
}

} // namespace vt
