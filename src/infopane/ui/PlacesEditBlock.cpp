/*
 * Edits a list of places as cards of one-line part fields and writes each finished entry back to
 * the library for all selected items. A field commits its text through a callback to applyPart,
 * which reads the current list from the library, changes one part and stores the whole list. The
 * cards themselves follow m_seed, which only construction and refresh set, plus a count of blank
 * cards not stored yet. rebuild draws the cards anew but carries the part fields over by card and
 * part number, so typing survives; fields left over must be finished before they are deleted.
 */
#include "infopane/ui/PlacesEditBlock.h"

#include "infopane/ui/ListEditBlock.h"
#include "infopane/ui/PaneText.h"
#include "library/ImageLibrary.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vt {
namespace {

// No value stands for a mixed selection and an empty list for items without places, so those two
// count as different.
bool sameLists(const std::optional<QList<ShownPlace>>& a, const std::optional<QList<ShownPlace>>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b;
}

// The key of a part field in m_parts: the fourth part of the third card is "2-3". The dash keeps
// card and part apart, as 1 and 12 would otherwise read like 11 and 2.
QString identity(int card, int part)
{
    return QString::number(card) + QLatin1Char('-') + QString::number(part);
}

} // namespace

// --- One part

PlacePartField::PlacePartField(const QString& label, const QString& seedSource,
    std::function<void(const QString&)> onCommit, QWidget* parent)
    : QWidget(parent)
    , m_onCommit(std::move(onCommit))
    , m_seedValue(seedSource)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(PaneText::fieldLabel(label, this), 0, Qt::AlignVCenter);
    InfoPaneTextField::Options options;
    options.onCommit = [this](const QString&) { commit(); };
    options.onCancel = [this] { cancel(); };
    options.arrowsNavigate = true;
    options.releaseFocusOnReturn = false;
    options.fieldName = QStringLiteral("Location Shown:") + label;
    m_field = new InfoPaneTextField(m_session, std::move(options));
    m_field->showText(seedSource);
    layout->addWidget(EditRowParts::outlined(m_field, 2, 3, this), 1);
    // Filling in the first text must not count as typing, or the field would commit without an
    // entry.
    m_session->isDirty = false;
}

// The child field still exists here, as QWidget deletes its children later, so its text can be
// read. After finish() this commit does nothing.
PlacePartField::~PlacePartField()
{
    commit();
}

// Text being typed outranks a new seed: while the session is dirty, neither the shown text nor the
// value it is compared with changes.
void PlacePartField::setSeedSource(const QString& seed)
{
    if (m_session->isDirty)
        return;
    m_seedValue = seed;
    m_field->showText(seed);
}

void PlacePartField::commit()
{
    if (!m_session->isDirty)
        return;
    // Cleared before anything else, so a commit that comes in again during the callback, for
    // instance through a lost focus, returns at once.
    m_session->isDirty = false;
    const QString text = m_session->textField ? m_session->textField->text() : m_field->text();
    if (text == m_seedValue)
        return;
    // The stored text becomes the new seed, so committing the same text again reports nothing and
    // cancel() goes back to it.
    m_seedValue = text;
    m_field->showText(text);
    if (m_onCommit) {
        // Called through a copy: the callback can lead to finish(), which empties m_onCommit while
        // the function would still be running.
        const auto call = m_onCommit;
        call(text);
    }
}

// The order matters: commit() still needs the callback, which is dropped only afterwards.
void PlacePartField::finish()
{
    commit();
    m_onCommit = nullptr;
    m_field->detach();
}

void PlacePartField::cancel()
{
    m_session->isDirty = false;
    m_field->showText(m_seedValue);
}

// --- The block

PlacesEditBlock::PlacesEditBlock(const EditorRequest& request, QWidget* parent)
    : PaneEditor(parent)
    , m_library(&request.library)
    , m_label(request.field.label)
    , m_ids(request.inputs.ids)
{
    setObjectName(QStringLiteral("placesEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(PaneText::caption(m_label, this));
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(4);
    layout->addWidget(m_body);
    // For a mixed selection m_seed stays without a value, and rebuild() then shows a hint instead
    // of cards.
    if (!request.common.mixed)
        m_seed = request.common.places;
    m_refusalNote = request.refusalNote;
    rebuild();
}

// The parts are finished while the block's members still exist. Left to QWidget's deletion of
// children, their last commit would call applyPart on a block whose library pointer and ids are
// gone. The loop runs over a copy because a commit may lead to changes in m_parts.
PlacesEditBlock::~PlacesEditBlock()
{
    const QList<PlacePartField*> parts = m_parts.values();
    for (PlacePartField* part : parts)
        part->finish();
}

void PlacesEditBlock::refresh(const EditorRequest& request)
{
    const std::optional<QList<ShownPlace>> seed
        = request.common.mixed ? std::nullopt : std::optional<QList<ShownPlace>>(request.common.places);
    const bool changed = !sameLists(seed, m_seed) || request.refusalNote != m_refusalNote;
    // A new list may already hold what was typed in a blank card. With one stored place and one
    // blank card, typing in the second card stores a second place; if the blank were still
    // counted, three cards would show instead of two.
    if (!sameLists(seed, m_seed))
        m_blankCards = 0;
    m_seed = seed;
    m_refusalNote = request.refusalNote;
    if (changed)
        rebuild();
}

// Null when no such card or part is drawn.
PlacePartField* PlacesEditBlock::partField(int card, int part) const
{
    return m_parts.value(identity(card, part));
}

void PlacesEditBlock::rebuild()
{
    auto* body = static_cast<QVBoxLayout*>(m_body->layout());
    // Part fields keep their typing while their card and part stay.
    QHash<QString, PlacePartField*> old = std::move(m_parts);
    m_parts.clear();
    // The fields leave their cards first, since deleting a card would delete its children, and
    // with them the fields that are to be used again.
    for (PlacePartField* part : std::as_const(old))
        part->setParent(nullptr);
    while (QLayoutItem* item = body->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_add = nullptr;
    if (!m_seed) {
        QLabel* mixed
            = PaneText::caption(QStringLiteral("Mixed: select one photo to edit its places"), m_body);
        mixed->setObjectName(QStringLiteral("placesMixed"));
        body->addWidget(mixed);
    } else if (!m_ids.isEmpty()) {
        // Blank cards come after the stored ones: two places and one blank give cards 0 to 2, and
        // card 2 has no place behind it.
        const int cards = int(m_seed->size()) + m_blankCards;
        for (int i = 0; i < cards; ++i) {
            const ShownPlace* place = i < m_seed->size() ? &(*m_seed)[i] : nullptr;
            auto* card = new QWidget(m_body);
            card->setObjectName(QStringLiteral("placeCard"));
            card->setAttribute(Qt::WA_StyledBackground);
            card->setStyleSheet(QStringLiteral("QWidget#placeCard { border: 1px solid rgba(255,255,255,38); "
                                               "border-radius: 4px; }"));
            auto* cardLayout = new QVBoxLayout(card);
            cardLayout->setContentsMargins(4, 4, 4, 4);
            cardLayout->setSpacing(2);
            auto* heading = new QHBoxLayout;
            heading->addWidget(PaneText::caption(QStringLiteral("Place ") + QString::number(i + 1), card));
            heading->addStretch(1);
            auto* remove = new RemoveItemButton(13, QStringLiteral("Remove this place"), card);
            remove->setObjectName(QStringLiteral("removePlace%1").arg(i));
            // Removal waits until the click has been handled, because it can rebuild the cards and
            // so discard the very button that sent the signal.
            connect(remove, &QToolButton::clicked, this,
                [this, i] { QTimer::singleShot(0, this, [this, i] { removePlace(i); }); });
            heading->addWidget(remove);
            cardLayout->addLayout(heading);
            for (int p = 0; p < int(ShownPlace::parts().size()); ++p) {
                const ShownPlace::Part& part = ShownPlace::parts()[p];
                const QString seed = place ? ((*place).*part.key).value_or(QString()) : QString();
                // Taking the field out of the old table marks it as kept; what remains there at
                // the end has lost its card. Its callback still fits, as it was made for the same
                // card and part number.
                PlacePartField* field = old.take(identity(i, p));
                if (field) {
                    field->setParent(card);
                    field->setSeedSource(seed);
                } else {
                    auto key = part.key;
                    field = new PlacePartField(
                        QString::fromLatin1(part.label), seed,
                        [this, i, key](const QString& text) { applyPart(i, key, text); }, card);
                }
                cardLayout->addWidget(field);
                // A widget is hidden when its parent changes, so a field that was carried over has
                // to be shown again.
                field->show();
                m_parts.insert(identity(i, p), field);
            }
            body->addWidget(card);
        }
        auto* add = new QPushButton(QStringLiteral("Add a place"), m_body);
        add->setObjectName(QStringLiteral("addPlace"));
        add->setFlat(true);
        // A click leaves the focus in the field being typed in, and addPlace() ends that entry
        // itself.
        add->setFocusPolicy(Qt::NoFocus);
        add->setCursor(Qt::PointingHandCursor);
        add->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0; "
                                          "text-align: left; }"));
        QFont font = add->font();
        font.setPointSizeF(font.pointSizeF() * 0.9);
        add->setFont(font);
        connect(add, &QPushButton::clicked, this, [this] { addPlace(); });
        body->addWidget(add, 0, Qt::AlignLeft);
        m_add = add;
    }
    if (m_refusalNote) {
        body->addWidget(
            PaneText::caption(QStringLiteral("Location Shown cannot be written safely to this file. "
                                             "Your edit is saved in the catalog only."),
                m_body));
    }
    // Fields whose card went: what was typed is stored before they go.
    for (PlacePartField* part : std::as_const(old)) {
        part->finish();
        part->deleteLater();
    }
}

void PlacesEditBlock::endTyping()
{
    // A field being typed in commits as it loses the focus.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->property("vtPaneField").toBool())
        focused->clearFocus();
}

void PlacesEditBlock::addPlace()
{
    // Typing ends before the count goes up: if the commit brings a refresh with a new list, that
    // sets the count to 0 and would swallow the new card.
    endTyping();
    ++m_blankCards;
    rebuild();
}

// Reads the library afresh instead of m_seed, so an entry stored a moment ago is not overwritten.
// One item speaks for all, since cards are shown only when the selection is not mixed. Empty when
// nothing is selected, the library is gone or the item is not found.
QList<ShownPlace> PlacesEditBlock::currentPlaces() const
{
    if (m_ids.isEmpty() || !m_library)
        return {};
    const QUuid first = *m_ids.begin();
    for (const ImageAsset& item : m_library->assets.get()) {
        if (item.id() == first)
            return m_library->effectiveShown(item);
    }
    return {};
}

void PlacesEditBlock::removePlace(int index)
{
    // The list is read after this, so it includes what the open field has just stored.
    endTyping();
    QList<ShownPlace> places = currentPlaces();
    if (index < places.size()) {
        places.removeAt(index);
        // m_seed is left alone here; the cards change when refresh() brings the shorter list.
        if (m_library)
            m_library->setLocationShown(places, m_ids);
        return;
    }
    // The index lies past the stored places, so this is a blank card: nothing is written, only one
    // card fewer is drawn.
    m_blankCards = std::max(0, m_blankCards - 1);
    rebuild();
}

void PlacesEditBlock::applyPart(int index, std::optional<QString> ShownPlace::*part, const QString& text)
{
    const QString trimmed = text.trimmed();
    QList<ShownPlace> places = currentPlaces();
    if (index < places.size()) {
        // Text of spaces only clears the part instead of storing an empty string.
        places[index].*part = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    } else {
        // The first text typed in a blank card makes it a place at the end of the list; an empty
        // entry stores nothing.
        if (trimmed.isEmpty())
            return;
        ShownPlace place;
        place.*part = trimmed;
        places.append(place);
    }
    if (m_library)
        m_library->setLocationShown(places, m_ids);
}

} // namespace vt
