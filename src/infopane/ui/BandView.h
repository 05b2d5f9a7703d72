#pragma once

#include "infopane/InfoField.h"
#include "infopane/SelectionValues.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace vt {

class ImageLibrary;

// What one band is drawn from: the shown items and what their rows share,
// worked out once for each change of the items or of what their rows read.
struct BandInputs {
    SelectedItems selected;
    QString selectionKey;
    // The ids of the selected items, one set shared by every editor.
    QSet<QUuid> ids;
    // The rows' values over the selected items; every band needs them.
    std::shared_ptr<const SelectionValues> values;
};

// Where the annotation editors go: given an editor row, its common value and
// the band's inputs, makes the editor, or returns null for the read-only row.
// The identity names the editor: a new one is made whenever it changes.
struct EditorRequest {
    const InfoField& field;
    const InfoPaneModel::CommonValue& common;
    const BandInputs& inputs;
    ImageLibrary& library;
    QString identity;
    bool refusalNote = false;
};
// The factory is handed the editor it made for the same row and identity at the
// previous draw (null when there is none) and returns it, brought up to date, or
// a new editor; so an editor keeps its typed draft while its identity stays.
using EditorFactory
    = std::function<QWidget*(const EditorRequest& request, QWidget* existing, QWidget* parent)>;
// Editors kept between draws, by row label, "#" and identity.
using EditorCache = QHash<QString, QPointer<QWidget>>;

// One band of a section: the rows the selection shows, on the band's colour.
class BandView : public QWidget {
    Q_OBJECT
public:
    BandView(const InfoBand& band, const QColor& colour, const BandInputs& inputs, ImageLibrary& library,
        const EditorFactory& editors, EditorCache& kept, EditorCache& used, QWidget* parent = nullptr);

    // The value widgets by row label (tests and screenshots look them up).
    QWidget* rowFor(const QString& label) const;

private:
    QWidget* row(const InfoField& field, const SelectionValues::Row& values);
    QWidget* scalarRow(const InfoField& field, const SelectionValues::Row& values);
    QWidget* editorRow(const InfoField& field, const SelectionValues::Row& values);
    QWidget* labelled(const QString& label, QWidget* value);

    const BandInputs& m_inputs;
    ImageLibrary& m_library;
    const EditorFactory& m_editors;
    EditorCache& m_kept;
    EditorCache& m_used;
    QHash<QString, QWidget*> m_rows;
};

} // namespace vt
