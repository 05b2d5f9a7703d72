/*
 * Serves the list's rows, texts and thumbnails to the view, with the thumbnail in column 0.
 * Painting drives the pictures: data() reaches picture(), which asks for what has no current
 * answer, and the arriving picture emits dataChanged so that the cell is read again. m_asking,
 * m_answered, m_pictures and m_cantShow hold each item's progress by id, so it survives a change
 * of row order. Whenever rows are replaced in another order, m_positions must be told before any
 * row is looked up by id.
 */
#include "list/ui/ListTableModel.h"
#include "library/LabelSwatches.h"

#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "capture/GPSValidity.h"
#include "library/ImageLibrary.h"
#include "library/Orientation.h"
#include "list/ListRules.h"
#include "list/MetaColumns.h"
#include "metadata/AddPlan.h"
#include "platform/ReleaseElsewhere.h"
#include "previews/CatalogPictures.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace vt {
namespace {

// Past this many pictures held, the oldest half is let go.
constexpr int kMaxPictures = 3000;

const QSet<QString>& gpsTrustColumns()
{
    static const QSet<QString> ids { QStringLiteral("latitude"), QStringLiteral("longitude"),
        QStringLiteral("altitude"), QStringLiteral("speed"), QStringLiteral("gpsDirection"),
        QStringLiteral("gpsTimestamp") };
    return ids;
}

const QSet<QString>& gpsFixColumns()
{
    static const QSet<QString> ids { QStringLiteral("latitude"), QStringLiteral("longitude"),
        QStringLiteral("altitude"), QStringLiteral("speed") };
    return ids;
}

// Device pixels per logical pixel, at least 1, with 2 assumed when there is no screen. It sizes
// the thumbnails that are asked for.
double backingScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::max(1.0, screen->devicePixelRatio()) : 2.0;
}

} // namespace

ListTableModel::ListTableModel(ImageLibrary& library, CatalogPictures& pictures, QObject* parent)
    : QAbstractTableModel(parent)
    , m_library(library)
    , m_catalogPictures(pictures)
    , m_columns { thumbID }
    , m_positions(library)
    , m_smallFont(QApplication::font())
    , m_largeFont(QApplication::font())
{
    m_largeFont.setPixelSize(15);
}

int ListTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Right only while m_positions matches m_rows, which is why resetRows() and reorderRows() call
// listChanged() directly after replacing the list.
std::optional<int> ListTableModel::rowOf(const QUuid& id) const
{
    const std::optional<qsizetype> row = m_positions.positionOf(m_rows, id);
    return row ? std::optional<int>(int(*row)) : std::nullopt;
}

// Chooses between one lookup per id and one walk over the rows. Beyond the small-set limit, 1000
// ids in 10000 rows are looked up (8000 < 10000), while 2000 ids cause a walk (16000 is not less).
bool ListTableModel::looksUp(const QSet<QUuid>& ids) const
{
    return ids.size() < kRowsToldOneByOne || ids.size() * 8 < m_rows.size();
}

QList<int> ListTableModel::rowsOf(const QSet<QUuid>& ids) const
{
    QList<int> rows;
    if (ids.isEmpty())
        return rows;
    if (looksUp(ids)) {
        m_rowLookups += ids.size();
        for (const QUuid& id : ids) {
            if (const auto row = rowOf(id))
                rows.append(*row);
        }
        // A set has no order, so the looked-up rows are sorted to match the ascending result of
        // the walk. reloadRowsAt() relies on this when it takes the first and last entries as the
        // ends of a span.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    ++m_rowWalks;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (ids.contains(m_rows[i].id()))
            rows.append(i);
    }
    return rows;
}

std::optional<int> ListTableModel::firstRowOf(const QSet<QUuid>& ids) const
{
    if (ids.isEmpty())
        return std::nullopt;
    if (looksUp(ids)) {
        // Lookups come in no particular order, so the smallest row is kept; the walk below can
        // stop at its first hit.
        std::optional<int> first;
        for (const QUuid& id : ids) {
            const auto row = rowOf(id);
            if (row && (!first || *row < *first))
                first = row;
        }
        return first;
    }
    ++m_rowWalks;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (ids.contains(m_rows[i].id()))
            return i;
    }
    return std::nullopt;
}

// The pointer leads into m_rows and must not be kept across a replacement of the rows. Null for a
// row out of range.
const ImageAsset* ListTableModel::itemAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

QColor ListTableModel::labelColor(const ImageAsset& item)
{
    const auto label = item.label();
    return label ? LabelSwatches::displayColor(*label) : QApplication::palette().color(QPalette::Text);
}

// Empty for a column without a key. The markers are added only to a non-empty text and can both
// appear, the trust note first and the warning sign after it.
QString ListTableModel::cellText(const QString& columnID, const ImageAsset& item) const
{
    ++m_textsMade;
    const auto key = MetaColumns::columnKey(columnID);
    if (!key)
        return QString();
    QString text = MetaColumns::displayString(*key, item, &m_library, m_paneFacts);
    const ExtendedMetadata* ext = item.extendedMetadata();
    if (gpsTrustColumns().contains(columnID) && !text.isEmpty() && ext
        && !GPSFacts::gpsTrusted(*ext, GPSTrust::shared()))
        text += QStringLiteral(" (not trusted)");
    if (gpsFixColumns().contains(columnID) && !text.isEmpty()
        && GPSFacts::fixFlagged(item, m_library.gpsFlagIgnoredModels()))
        text += QStringLiteral(" \u26A0");
    return text;
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const
{
    const ImageAsset* item = itemAt(index.row());
    if (!item || index.column() < 0 || index.column() >= m_columns.size())
        return {};
    const QString& columnID = m_columns[index.column()];
    switch (role) {
    case ColumnIDRole:
        return columnID;
    case ItemIDRole:
        return item->id();
    case Qt::DisplayRole:
    case Qt::EditRole:
        return columnID == thumbID ? QVariant() : QVariant(cellText(columnID, *item));
    // Reading this role can start a thumbnail request, so a repaint is enough to have a picture
    // loaded.
    case Qt::DecorationRole:
        return columnID == thumbID ? picture(*item, index.row()) : QVariant();
    case NoPictureRole:
        // A symbol is given only once loading has been given up; a picture still on its way yields
        // nothing here.
        if (columnID != thumbID || !m_cantShow.contains(item->id()))
            return {};
        return MediaFormats::kindSymbol(item->path()).value_or(QStringLiteral("photo.badge.exclamationmark"));
    case Qt::ToolTipRole:
        if (columnID == thumbID) {
            if (!m_cantShow.contains(item->id()))
                return {};
            return MediaFormats::kindSymbol(item->path()) ? QStringLiteral("No picture of this file")
                                                          : QStringLiteral("Cannot show this file");
        }
        if (gpsFixColumns().contains(columnID)
            && GPSFacts::fixFlagged(*item, m_library.gpsFlagIgnoredModels())
            && !cellText(columnID, *item).isEmpty()) {
            const ExtendedMetadata* ext = item->extendedMetadata();
            return GPSValidity::tooltip(ext ? ext->gpsFixFlagSource() : std::nullopt);
        }
        return {};
    case Qt::ForegroundRole: {
        // A rating text without a star is drawn in the placeholder colour instead of the label's
        // colour.
        if (columnID == QLatin1String("rating") && !cellText(columnID, *item).contains(QChar(0x2605)))
            return QApplication::palette().color(QPalette::PlaceholderText);
        return labelColor(*item);
    }
    case Qt::FontRole:
        return m_library.listSize.get() == ListSize::small ? m_smallFont : m_largeFont;
    case DateColumnRole:
        return MetaColumns::dateTimeColumns().contains(columnID);
    case RatingRole:
        return columnID == QLatin1String("rating");
    case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    default:
        return {};
    }
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole) {
        const QString& id = m_columns[section];
        if (id == thumbID)
            return QString();
        const auto& defs = MetaColumns::byID();
        const auto found = defs.constFind(id);
        return found == defs.constEnd() ? id : found->title;
    }
    if (role == ColumnIDRole)
        return m_columns[section];
    return {};
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the invalid root index gains the drop flag here; cells do not, so a drop lands between
    // rows rather than on one.
    if (!index.isValid())
        return flags | Qt::ItemIsDropEnabled;
    flags |= Qt::ItemIsDragEnabled;
    if (index.column() < m_columns.size() && ListRules::isEditable(m_columns[index.column()]))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void ListTableModel::resetRows(const QList<ImageAsset>& rows)
{
    beginResetModel();
    ReleaseElsewhere::replace(m_rows, rows);
    m_positions.listChanged();
    endResetModel();
}

void ListTableModel::reorderRows(const QList<ImageAsset>& rows)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view's few held cells (its current cell, an open editor, the rows
    // its header holds a size of) follow their items, found by one walk.
    const QModelIndexList before = persistentIndexList();
    // The ids are taken before the rows are replaced, since the old row numbers mean nothing
    // afterwards. A null id stands for an index that had no item, and -1 for an item not yet found
    // in the new order.
    QList<QUuid> heldIDs;
    heldIDs.reserve(before.size());
    QHash<QUuid, int> newRows;
    for (const QModelIndex& index : before) {
        const ImageAsset* item = itemAt(index.row());
        heldIDs.append(item ? item->id() : QUuid());
        if (item)
            newRows.insert(item->id(), -1);
    }
    ReleaseElsewhere::replace(m_rows, rows);
    m_positions.listChanged();
    qsizetype left = newRows.size();
    for (int i = 0; i < m_rows.size() && left > 0; ++i) {
        const auto it = newRows.find(m_rows.at(i).id());
        // Only the first row of an id counts, so a repeated id cannot lower the counter twice and
        // end the walk too early.
        if (it != newRows.end() && *it < 0) {
            *it = i;
            --left;
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        // An item held at row 2 that is now at row 5 gets an index at row 5 in its old column; one
        // that is gone gets an invalid index.
        const int row = heldIDs[i].isNull() ? -1 : newRows.value(heldIDs[i], -1);
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Emits nothing, so the caller must have the changed rows redrawn. A different count or order has
// to go through resetRows() or reorderRows() instead, or the view and m_positions would go stale.
void ListTableModel::takeRows(const QList<ImageAsset>& rows)
{
    // The same ids in the same order: the index of rows stands.
    ReleaseElsewhere::replace(m_rows, rows);
}

void ListTableModel::reloadRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty() || m_columns.isEmpty())
        return;
    reloadRowsAt(rowsOf(ids));
}

// Expects valid rows in ascending order. Above the limit the signal spans first to last: rows 10
// to 900 are all announced even if only some of them changed, but only the listed ones ask for
// their picture again.
void ListTableModel::reloadRowsAt(const QList<int>& rows)
{
    if (rows.isEmpty() || m_columns.isEmpty())
        return;
    // Many rows are told as one span: a signal each cost a catch-up slice of
    // a million items several milliseconds for the same redraw.
    for (const int row : rows) {
        // Ask again; the old picture shows until the new one comes.
        const QUuid& id = m_rows.at(row).id();
        m_answered.remove(id);
        m_cantShow.remove(id);
    }
    const int lastColumn = int(m_columns.size()) - 1;
    if (rows.size() > kRowsToldOneByOne) {
        Q_EMIT dataChanged(index(rows.first(), 0), index(rows.last(), lastColumn));
        return;
    }
    for (const int row : rows)
        Q_EMIT dataChanged(index(row, 0), index(row, lastColumn));
}

// Drops the answers but keeps the pictures, so the old ones stay visible while new ones are asked
// for. redrawAllRows() alone leaves the answers standing.
void ListTableModel::reloadAllRows()
{
    m_answered.clear();
    m_cantShow.clear();
    redrawAllRows();
}

void ListTableModel::redrawAllRows()
{
    if (m_rows.isEmpty() || m_columns.isEmpty())
        return;
    Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size()) - 1));
}

void ListTableModel::setColumns(const QStringList& ids)
{
    beginResetModel();
    // The thumbnail always comes first; the picture signals below address column 0 on the strength
    // of this.
    m_columns = QStringList { thumbID } + ids;
    endResetModel();
}

void ListTableModel::forgetPictures()
{
    m_pictures.clear();
    m_answered.clear();
    m_cantShow.clear();
    ++m_pictureGeneration;
}

// Raising the generation outdates the earlier answers while the pictures stay: an answer stored
// under 4 no longer counts once the generation is 5. No signal is sent, so new requests wait for
// the next read of the cells.
void ListTableModel::picturesChanged()
{
    ++m_pictureGeneration;
    m_cantShow.clear();
}

QVariant ListTableModel::picture(const ImageAsset& item, int row) const
{
    const bool answered = m_answered.value(item.id()) == m_pictureGeneration;
    if (!answered)
        askPicture(item, row);
    const auto found = m_pictures.constFind(item.id());
    // A placeholder's old picture is not kept while the new one loads.
    if (found == m_pictures.constEnd() || (!answered && m_library.placeholderIDs.contains(item.id())))
        return {};
    return *found;
}

void ListTableModel::askPicture(const ImageAsset& item, int row) const
{
    // Cells are read on every repaint, so an item already being asked for is not requested a
    // second time.
    if (m_asking.contains(item.id()))
        return;
    m_asking.insert(item.id(), row);
    const int fileOrientation = [&] {
        const ExtendedMetadata* ext = item.extendedMetadata();
        // Without a stored orientation the file counts as 1, which is upright in EXIF.
        return ext && ext->orientation() ? int(*ext->orientation()) : 1;
    }();
    const int turns = Orientation::extraTurns(fileOrientation, m_library.effectiveOrientation(item));
    const double pixels = ListRules::thumbSide(m_library.listSize.get()) * backingScale();
    QPointer<const ListTableModel> self(this);
    const QUuid id = item.id();
    // The callback may run after the rows were replaced, which would leave the reference dangling,
    // so it carries its own copy for the retry.
    const ImageAsset asked = item;
    m_catalogPictures.thumbnail(item, pixels, [self, id, turns, asked, row](std::optional<QImage> image) {
        if (!self)
            return;
        self->pictureArrived(id, image, turns, row);
        if (!image)
            self->retryLater(asked, row);
    });
}

// Tries the row known at the time of the request first and looks the id up only if the rows have
// moved since.
std::optional<int> ListTableModel::rowStillOf(const QUuid& id, int row) const
{
    if (row >= 0 && row < m_rows.size() && m_rows[row].id() == id)
        return row;
    return rowOf(id);
}

void ListTableModel::pictureArrived(
    const QUuid& id, const std::optional<QImage>& image, int turns, int askedRow) const
{
    m_asking.remove(id);
    // Failures are marked as answered too; otherwise the repaint below would ask again at once,
    // without end. retryLater() removes the mark when another try is due.
    m_answered.insert(id, m_pictureGeneration);
    if (image && !image->isNull()) {
        if (m_pictures.size() > kMaxPictures) {
            m_pictures.clear();
            m_answered.clear();
        }
        // Pictures are only ever shrunk, to a square box twice the large thumbnail's side. With a
        // box of 200, 400x300 becomes 200x150 and 150x100 stays. As the box is square, a quarter
        // turn afterwards still fits.
        const int side = int(ListRules::thumbSide(ListSize::large) * 2);
        QImage shown = image->width() > side || image->height() > side
            ? image->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : *image;
        m_pictures.insert(id, Orientation::rotate(shown, turns));
        m_cantShow.remove(id);
    }
    if (const auto row = rowStillOf(id, askedRow)) {
        const QModelIndex cell = index(*row, 0);
        Q_EMIT const_cast<ListTableModel*>(this)->dataChanged(cell, cell);
    }
}

// Follows a request that brought no image. Given up means the symbol is shown, a wait means one
// timed retry, and in other states nothing is scheduled.
void ListTableModel::retryLater(const ImageAsset& item, int askedRow) const
{
    // A missing file's row shows its border, not a symbol.
    if (m_library.fileUnavailableReason(item.id()))
        return;
    const CatalogPictures::ThumbnailTryState state = m_catalogPictures.tries().thumbnailTryState(item);
    const QUuid id = item.id();
    if (state.kind == CatalogPictures::ThumbnailTry::givenUp) {
        m_cantShow.insert(id);
        if (const auto row = rowStillOf(id, askedRow)) {
            const QModelIndex cell = index(*row, 0);
            Q_EMIT const_cast<ListTableModel*>(this)->dataChanged(cell, cell);
        }
        return;
    }
    if (state.kind == CatalogPictures::ThumbnailTry::waitSeconds) {
        QPointer<const ListTableModel> self(this);
        // Waits at least 0.3 seconds: 0.1 becomes 300 ms, while 2 stays 2000 ms. The model can be
        // gone by then, hence the guarded pointer.
        QTimer::singleShot(int(std::max(0.3, state.seconds) * 1000), [self, id, askedRow] {
            if (!self)
                return;
            auto* model = const_cast<ListTableModel*>(self.data());
            const auto row = model->rowStillOf(id, askedRow);
            // No retry is needed when the item has left the list or a picture is already held.
            if (!row || model->m_pictures.contains(id))
                return;
            // With the mark removed, the repaint triggered below reaches picture(), which sends
            // the new request.
            model->m_answered.remove(id);
            const QModelIndex cell = model->index(*row, 0);
            Q_EMIT model->dataChanged(cell, cell);
        });
    }
}

} // namespace vt
