/*
 * Builds the message boxes for an item whose file is missing or replaced, and for a drag that was
 * refused. The presenters return at once: a zero-delay timer opens the box on a later turn of the
 * event loop, and a closure handles the button when the box closes. By then the library or window
 * may be gone, so the closures hold them through QPointer and name items by id. The missing and
 * replaced alerts read the item's state inside the timer, while the refused drag is judged during
 * the call and only its result is carried over.
 */
#include "grid/ui/GridAlerts.h"

#include "library/ImageLibrary.h"
#include "library/LibraryRemoval.h"
#include "platform/PathText.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace vt::GridAlerts {
namespace {

// Scans the list from the start and gives null when no item has the id. Callers use the pointer
// only while building the box; the button closures go by id, since the list can change while the
// box is open.
const ImageAsset* find(const ImageLibrary& library, const QUuid& id)
{
    for (const ImageAsset& asset : library.assets.get())
        if (asset.id() == id)
            return &asset;
    return nullptr;
}

// Shows the box on the window (window-modal) or on its own (application-modal)
// and runs `done` with the button pressed.
void show(QMessageBox* box, QWidget* window, std::function<void(QAbstractButton*)> done)
{
    // A box may have no parent to delete it, so it frees itself on closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Qt deletes a closing box through a deferred delete, so its buttons and check box can still
    // be read while `done` runs.
    QObject::connect(box, &QMessageBox::finished, box, [box, done] { done(box->clickedButton()); });
    // open() doesn't block, so whatever depends on the answer belongs in `done`.
    box->open();
}

} // namespace

void presentMissing(const QUuid& id, ImageLibrary& library, QWidget* window, Command command)
{
    QPointer<ImageLibrary> lib(&library);
    QPointer<QWidget> win(window);
    // The timer hangs on the application, not on the window. If the window goes first, `win` is
    // null and the box opens application-modal without a parent.
    QTimer::singleShot(0, qApp, [lib, win, id, command] {
        // The file may have been found again between the request and this turn; then no alert
        // appears.
        if (!lib || !lib->missingIDs.get().contains(id))
            return;
        const ImageAsset* asset = find(*lib, id);
        if (!asset)
            return;
        auto* box = new QMessageBox(win);
        box->setIcon(QMessageBox::Warning);
        box->setText(GridAlertTexts::missingMessage());
        box->setInformativeText(GridAlertTexts::missingInformative(PathText::lastComponent(asset->path())));
        QPushButton* locate = box->addButton(QStringLiteral("Locate Missing\u2026"), QMessageBox::AcceptRole);
        box->addButton(QMessageBox::Cancel);
        box->setDefaultButton(locate);
        show(box, win, [lib, id, locate, command](QAbstractButton* clicked) {
            if (!lib || clicked != locate)
                return;
            // The command carries only an action name, so the selection has to name the item
            // before it is sent.
            lib->selectRevealing({ id });
            if (command)
                command(QStringLiteral("relocateSelected:"));
        });
    });
}

void presentReplaced(
    const QUuid& id, ImageLibrary& library, std::optional<GridAlertTexts::ReplacedChoice> only)
{
    using Choice = GridAlertTexts::ReplacedChoice;
    QPointer<ImageLibrary> lib(&library);
    QTimer::singleShot(0, qApp, [lib, id, only] {
        if (!lib || !lib->changedIDs.get().contains(id))
            return;
        const ImageAsset* asset = find(*lib, id);
        if (!asset)
            return;
        const QString name = PathText::lastComponent(asset->path());
        auto* box = new QMessageBox(nullptr);
        box->setIcon(QMessageBox::Warning);
        box->setText(GridAlertTexts::replacedMessage(only, name));
        box->setInformativeText(GridAlertTexts::replacedInformative(only, name));
        // Cancel is the default button; Escape clicks it too.
        QPushButton* cancel = box->addButton(QMessageBox::Cancel);
        QPushButton* update = nullptr;
        QPushButton* remove = nullptr;
        // With `only` empty both buttons appear beside Cancel; with `only` set to update, just
        // Update and Cancel. The pointer of a button left out stays null, and the handler tests
        // for that.
        if (!only || *only == Choice::update)
            update = box->addButton(QStringLiteral("Update to New File"), QMessageBox::AcceptRole);
        if (!only || *only == Choice::remove)
            remove = box->addButton(QStringLiteral("Remove from Catalog"), QMessageBox::DestructiveRole);
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        show(box, nullptr, [lib, id, update, remove](QAbstractButton* clicked) {
            if (!lib || !clicked)
                return;
            if (update && clicked == update)
                lib->swapChangedTile(id);
            else if (remove && clicked == remove)
                LibraryRemoval::removeChangedTile(*lib, id);
        });
    });
}

void presentRefusedDrag(
    const QList<QUuid>& draggedIDs, ImageLibrary& library, QWidget* window, Command command)
{
    QApplication::beep();
    QList<GridAlertTexts::DraggedItem> items;
    // The set makes each lookup cheap while the library's list is walked. The items therefore come
    // out in library order, not drag order, and ids the library no longer holds drop out.
    const QSet<QUuid> wanted(draggedIDs.begin(), draggedIDs.end());
    for (const ImageAsset& asset : library.assets.get()) {
        if (!wanted.contains(asset.id()))
            continue;
        GridAlertTexts::DraggedItem item;
        item.id = asset.id();
        item.fileName = PathText::lastComponent(asset.path());
        item.missing = library.missingIDs.get().contains(asset.id());
        item.replaced = library.changedIDs.get().contains(asset.id());
        // Only a note of kind inTrash or offline refuses the drag; an item with another kind of
        // note, or none, can still be movable.
        const auto note = library.fileNotes.get().constFind(asset.id());
        const bool noteRefuses = note != library.fileNotes.get().cend()
            && (note->kind == FileNote::Kind::inTrash || note->kind == FileNote::Kind::offline);
        // For example, an offline item that is neither missing nor replaced is refused through its
        // note alone.
        item.refused = item.missing || item.replaced || noteRefuses;
        item.reason = library.fileUnavailableReason(asset.id()).value_or(QString());
        items << item;
    }
    // No result, or a situation silenced earlier under its own key, leaves the beep as the only
    // response.
    const std::optional<GridAlertTexts::RefusedDrag> refused = GridAlertTexts::refusedDrag(items);
    if (!refused || UserDefaults::shared().boolValue(refused->suppressKey))
        return;
    QPointer<ImageLibrary> lib(&library);
    QPointer<QWidget> win(window);
    const GridAlertTexts::RefusedDrag r = *refused;
    QTimer::singleShot(0, qApp, [lib, win, r, command] {
        if (!lib)
            return;
        auto* box = new QMessageBox(win);
        box->setIcon(QMessageBox::Warning);
        box->setText(r.message);
        QPushButton* ok = box->addButton(QMessageBox::Ok);
        QPushButton* second = nullptr;
        using Second = GridAlertTexts::RefusedDrag::Second;
        // Any other value of `second` leaves OK as the only button.
        if (r.second == Second::selectMovable)
            second = box->addButton(QStringLiteral("Select Movable Items"), QMessageBox::ActionRole);
        else if (r.second == Second::locateMissing)
            second = box->addButton(QStringLiteral("Locate Missing\u2026"), QMessageBox::ActionRole);
        // Qt finds no escape button by itself when OK stands beside an action button, and Escape
        // would then do nothing.
        box->setEscapeButton(ok);
        auto* suppress = new QCheckBox(GridAlertTexts::suppressionTitle());
        box->setCheckBox(suppress);
        show(box, win, [lib, r, second, suppress, command](QAbstractButton* clicked) {
            // Read before the early return, so the tick counts whichever button closes the box,
            // and even if the library is gone.
            if (suppress->isChecked())
                UserDefaults::shared().set(r.suppressKey, PlistValue(true));
            if (!lib || !second || clicked != second)
                return;
            if (r.second == GridAlertTexts::RefusedDrag::Second::selectMovable) {
                lib->selectRevealing(QSet<QUuid>(r.movable.begin(), r.movable.end()));
            } else {
                // `second` exists for two choices only, so this branch is the locate one. It
                // selects all the missing items of the drag, which the command then works on.
                lib->selectRevealing(QSet<QUuid>(r.refusedMissing.begin(), r.refusedMissing.end()));
                if (command)
                    command(QStringLiteral("relocateSelected:"));
            }
        });
    });
}

} // namespace vt::GridAlerts
