#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <optional>

class QLineEdit;

namespace vt {

class CollectionGridView;
class ImageLibrary;

// Renaming a file in place in the thumbnail grid: a line editor over the
// tile's first caption line with the base name selected. Return or Tab hands
// the typed name to the grid's renameRequested as typed; Escape puts the name
// back; either way the grid gets the focus again. A second click on a sole
// selected name begins it after the double-click interval. Main thread.
class TileRenameEditor : public QObject {
    Q_OBJECT
public:
    TileRenameEditor(CollectionGridView& view, ImageLibrary& library);
    ~TileRenameEditor() override;

    // Nothing when an edit runs or the item's file cannot be used.
    void begin(const QUuid& id);
    void beginSoon(const QUuid& id);
    void cancelSoon() { m_soon.stop(); }
    bool pending() const { return m_soon.isActive(); }

    bool isEditing() const { return m_editingID.has_value(); }
    const std::optional<QUuid>& editingID() const { return m_editingID; }
    QLineEdit* editor() const;
    // Ends an edit in progress as Return does.
    void commit();
    // Keeps the editor over its tile after scrolling or a new layout.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end(bool commit);

    CollectionGridView& m_view;
    ImageLibrary& m_library;
    QPointer<QLineEdit> m_editor;
    std::optional<QUuid> m_editingID;
    QString m_original;
    bool m_cancelled = false;
    QTimer m_soon;
    QUuid m_soonID;
};

} // namespace vt
