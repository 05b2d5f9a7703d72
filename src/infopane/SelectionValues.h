#pragma once

#include "infopane/DateBlockContent.h"
#include "infopane/InfoField.h"
#include "infopane/InfoPaneListTexts.h"
#include "infopane/RememberedValues.h"
#include "library/EditSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vt {

class ImageLibrary;

// What the pane's rows show over one selection, worked out in a single walk over
// the items that serves every row at once. A row leaves the walk as soon as its
// result is settled (two items differ, or it cannot show), and the walk ends
// once no row is left, so most rows read a few items only. A row that names its
// inputs is not handed the items whose inputs are the first item's, so rows on
// which every item agrees format the first item only. The walk can stop
// after any few items and go on later: a large selection is worked through in
// slices between the window's events. The items and the unsaved edits are the
// walk's own copies; rows that read the library read it as it is, so the walk
// runs on the main thread and the library must outlive it. Column rows read the
// column texts the walk is handed (the list's unless told).
class SelectionValues {
public:
    // What one row shows. The values of a row that cannot show are not worked out.
    struct Row {
        bool shown = false;
        // Scalar and paragraph rows: the text every item agrees on, else "-";
        // "----------" for a row without a value.
        QString text;
        QStringList list; // multi rows: the list every item has, else empty
        std::optional<InfoSwatch> swatch;
        InfoPaneModel::CommonValue common; // editor rows
        DateBlockContent date; // date blocks
    };

    // The remembered texts a walk takes its value rows' texts from, and keeps the
    // texts it works out in, under the key they hold for.
    struct Remembering {
        RememberedValues& values;
        RememberedValues::Key key;
        RememberedValues::EditRevisions edits;
    };

    SelectionValues(const QList<const InfoField*>& fields, SelectedItems selected, EditSnapshot edits,
        const ImageLibrary& library, const QDateTime& now = QDateTime::currentDateTimeUtc(),
        const QTimeZone& thisComputer = QTimeZone::systemTimeZone());
    SelectionValues(const QList<const InfoField*>& fields, SelectedItems selected, EditSnapshot edits,
        const ImageLibrary& library, std::optional<Remembering> remembering,
        InfoPaneColumns::Source columns = InfoPaneColumns::listTexts(),
        const QDateTime& now = QDateTime::currentDateTimeUtc(),
        const QTimeZone& thisComputer = QTimeZone::systemTimeZone());
    ~SelectionValues();
    SelectionValues(const SelectionValues&) = delete;
    SelectionValues& operator=(const SelectionValues&) = delete;

    // Takes in further items, asking `goOn` after every few whether to go on;
    // true once the walk has ended and every row's result is known.
    bool advance(const std::function<bool()>& goOn);
    // Walks to the end at once.
    void finish();
    bool isDone() const { return m_done; }
    // Items taken in so far.
    qsizetype itemsWalked() const { return m_next; }

    const SelectedItems& selected() const { return m_selected; }
    // A row's result once done; null for a row the walk was not given.
    const Row* row(const InfoField& field) const;
    // No selected item has trusted GPS; false for an empty selection. Worked out
    // when a GPS row is given.
    bool allGPSUntrusted() const { return m_untrusted.all; }
    // Every selected item's GPS fix is flagged; false for an empty selection.
    // Worked out when a row flags invalid fixes.
    bool allGPSFixFlagged() const { return m_flagged.all; }

    // Every row of the pane's sections, in pane order.
    static const QList<const InfoField*>& paneFields();
    // One row over the selection, walked at once.
    static Row merged(const InfoField& field, const SelectedItems& selected, const EditSnapshot& edits,
        const ImageLibrary& library);
    // Whether a row shows for the items: not when hideIf holds for every one; a
    // row limited to kinds when every item is of them, or each other passes onlyIf.
    static bool shows(const InfoField& field, const QList<ImageAsset>& items);

private:
    class Walk;
    // A fact that holds for the selection while it holds for every item.
    struct EveryItem {
        bool wanted = false;
        bool all = false;
        bool open = false;
    };
    void take(const ImageAsset& item);
    // Gathers what the open rows told apart by their inputs read.
    void askInputs();
    // The item being taken is the first's equal in all the open rows read.
    bool sameAsFirst();
    void conclude();

    SelectedItems m_selected;
    EditSnapshot m_edits;
    const ImageLibrary& m_library;
    std::optional<Remembering> m_remembering;
    const InfoPaneColumns::Source m_columns;
    std::vector<std::unique_ptr<Walk>> m_walks;
    // The rows still open: those that take in every item, and those that take
    // in only the items whose inputs differ from the first item's.
    std::vector<Walk*> m_open;
    std::vector<Walk*> m_openByInputs;
    ValueInputs m_asked;
    // Which items of a block from m_comparedFrom on equal the first in what was asked.
    std::vector<char> m_sameAsFirst;
    qsizetype m_comparedFrom = 0;
    QHash<QUuid, qsizetype> m_index;
    QList<Row> m_rows;
    QSet<QString> m_untrustedModels;
    EveryItem m_untrusted;
    EveryItem m_flagged;
    qsizetype m_next = 0;
    bool m_done = false;
};

} // namespace vt
