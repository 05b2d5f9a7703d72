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
#include <limits>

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

void ListTableModel::makeRowIndex() const
{
    m_rowIndex.clear();
    m_rowIndex.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_rowIndex.insert(m_rows[i].id(), i);
    m_rowIndexValid = true;
}

std::optional<int> ListTableModel::rowOf(const QUuid& id) const
{
    if (!m_rowIndexValid)
        makeRowIndex();
    const auto found = m_rowIndex.constFind(id);
    if (found == m_rowIndex.constEnd())
        return std::nullopt;
    return *found;
}

const ImageAsset* ListTableModel::itemAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

QColor ListTableModel::labelColor(const ImageAsset& item)
{
    const auto label = item.label();
    return label ? LabelSwatches::displayColor(*label) : QApplication::palette().color(QPalette::Text);
}

QString ListTableModel::cellText(const QString& columnID, const ImageAsset& item) const
{
    ++m_textsMade;
    const auto key = MetaColumns::columnKey(columnID);
    if (!key)
        return QString();
    QString text = MetaColumns::displayString(*key, item, &m_library);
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
    case Qt::DecorationRole:
        return columnID == thumbID ? picture(*item) : QVariant();
    case NoPictureRole:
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
    // Made with the rows, in the turn that shows them: made on first use, it
    // lengthened the first turn that redraws a few rows of a large list.
    makeRowIndex();
    endResetModel();
}

void ListTableModel::takeRows(const QList<ImageAsset>& rows)
{
    // The same ids in the same order: the index of rows stands.
    ReleaseElsewhere::replace(m_rows, rows);
}

void ListTableModel::reloadRows(const QSet<QUuid>& ids)
{
    if (ids.isEmpty() || m_columns.isEmpty())
        return;
    // Many rows are told as one span: a signal each cost a catch-up slice of
    // a million items several milliseconds for the same redraw.
    const bool oneSpan = ids.size() > kRowsToldOneByOne;
    int first = std::numeric_limits<int>::max();
    int last = -1;
    for (const QUuid& id : ids) {
        const auto row = rowOf(id);
        if (!row)
            continue;
        // Ask again; the old picture shows until the new one comes.
        m_answered.remove(id);
        m_cantShow.remove(id);
        if (oneSpan) {
            first = std::min(first, *row);
            last = std::max(last, *row);
        } else {
            Q_EMIT dataChanged(index(*row, 0), index(*row, int(m_columns.size()) - 1));
        }
    }
    if (oneSpan && last >= 0)
        Q_EMIT dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1));
}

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

void ListTableModel::picturesChanged()
{
    ++m_pictureGeneration;
    m_cantShow.clear();
}

QVariant ListTableModel::picture(const ImageAsset& item) const
{
    const bool answered = m_answered.value(item.id()) == m_pictureGeneration;
    if (!answered)
        askPicture(item);
    const auto found = m_pictures.constFind(item.id());
    // A placeholder's old picture is not kept while the new one loads.
    if (found == m_pictures.constEnd() || (!answered && m_library.placeholderIDs.contains(item.id())))
        return {};
    return *found;
}

void ListTableModel::askPicture(const ImageAsset& item) const
{
    if (m_asking.contains(item.id()))
        return;
    m_asking.insert(item.id());
    const int fileOrientation = [&] {
        const ExtendedMetadata* ext = item.extendedMetadata();
        return ext && ext->orientation() ? int(*ext->orientation()) : 1;
    }();
    const int turns = Orientation::extraTurns(fileOrientation, m_library.effectiveOrientation(item));
    const double pixels = ListRules::thumbSide(m_library.listSize.get()) * backingScale();
    QPointer<const ListTableModel> self(this);
    const QUuid id = item.id();
    const ImageAsset asked = item;
    m_catalogPictures.thumbnail(item, pixels, [self, id, turns, asked](std::optional<QImage> image) {
        if (!self)
            return;
        self->pictureArrived(id, image, turns);
        if (!image)
            self->retryLater(asked, 0);
    });
}

void ListTableModel::pictureArrived(const QUuid& id, const std::optional<QImage>& image, int turns) const
{
    m_asking.remove(id);
    m_answered.insert(id, m_pictureGeneration);
    if (image && !image->isNull()) {
        if (m_pictures.size() > kMaxPictures) {
            m_pictures.clear();
            m_answered.clear();
        }
        const int side = int(ListRules::thumbSide(ListSize::large) * 2);
        QImage shown = image->width() > side || image->height() > side
            ? image->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : *image;
        m_pictures.insert(id, Orientation::rotate(shown, turns));
        m_cantShow.remove(id);
    }
    if (const auto row = rowOf(id)) {
        const QModelIndex cell = index(*row, 0);
        Q_EMIT const_cast<ListTableModel*>(this)->dataChanged(cell, cell);
    }
}

void ListTableModel::retryLater(const ImageAsset& item, double) const
{
    // A missing file's row shows its border, not a symbol.
    if (m_library.fileUnavailableReason(item.id()))
        return;
    const CatalogPictures::ThumbnailTryState state = m_catalogPictures.tries().thumbnailTryState(item);
    const QUuid id = item.id();
    if (state.kind == CatalogPictures::ThumbnailTry::givenUp) {
        m_cantShow.insert(id);
        if (const auto row = rowOf(id)) {
            const QModelIndex cell = index(*row, 0);
            Q_EMIT const_cast<ListTableModel*>(this)->dataChanged(cell, cell);
        }
        return;
    }
    if (state.kind == CatalogPictures::ThumbnailTry::waitSeconds) {
        QPointer<const ListTableModel> self(this);
        QTimer::singleShot(int(std::max(0.3, state.seconds) * 1000), [self, id] {
            if (!self)
                return;
            auto* model = const_cast<ListTableModel*>(self.data());
            const auto row = model->rowOf(id);
            if (!row || model->m_pictures.contains(id))
                return;
            model->m_answered.remove(id);
            const QModelIndex cell = model->index(*row, 0);
            Q_EMIT model->dataChanged(cell, cell);
        });
    }
}

} // namespace vt
