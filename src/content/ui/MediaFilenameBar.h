#pragma once

#include "content/MediaFilenameModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace vt {

class ImageLibrary;

// The thin bar under the media view naming the item on screen, in its label's
// colour. A second click after a pause, or the media view's rename key, turns
// the name into a field: Return renames through the window's rename command,
// Escape cancels, and either way the keyboard goes back to the media view.
class MediaFilenameBar : public QWidget {
    Q_OBJECT
public:
    explicit MediaFilenameBar(ImageLibrary& library, QWidget* parent = nullptr);
    ~MediaFilenameBar() override;

    // Renames the item's file from typed text (the window's rename command,
    // which trims, asks and keeps undo); installed by the window.
    std::function<void(ImageLibrary& library, const QUuid& id, const QString& typedName)> renameFile;
    // Gives the keyboard back to the media view.
    std::function<void()> restoreMediaFocus;
    // The time source of clicks, in seconds (tests install their own).
    std::function<double()> now;

    void refresh();
    // Opens the rename of the focused item when allowed.
    void beginRename();
    bool renaming() const { return m_renameID.has_value(); }
    QString shownName() const;
    QColor nameColor() const;
    QLineEdit* editor() const { return m_editor; }
    // A click on the name (also what a mouse click does).
    void clickName();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endRename(bool commit);

    QPointer<ImageLibrary> m_library;
    QLabel* m_name = nullptr;
    QLineEdit* m_editor = nullptr;
    QString m_fullName;
    std::optional<QUuid> m_renameID;
    bool m_sessionClosed = true;
    MediaFilenameModel::Taps m_taps;
};

} // namespace vt
