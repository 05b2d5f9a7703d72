#pragma once

#include "infopane/InfoPaneListTexts.h"
#include "library/ImageAsset.h"
#include "library/ShownPositions.h"
#include "library/ViewMode.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vt {

class CatalogPictures;
class ImageLibrary;

// The rows of the list: the library's shown items as they were at the last
// update, read in place (the list of items is shared, not copied item by item),
// one column per shown column after the thumbnail column. Texts are worked out
// when a cell is drawn; pictures are asked of the catalog's pictures for the
// rows drawn.
class ListTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QString thumbID = QStringLiteral("thumb");
    enum Role {
        ColumnIDRole = Qt::UserRole + 1,
        ItemIDRole,
        DateColumnRole, // the column shows a date and time
        RatingRole, // the cell is a rating: its ballot box may be drawn in red
        NoPictureRole, // a symbol's theme name when no picture can be made
    };

    ListTableModel(ImageLibrary& library, CatalogPictures& pictures, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QList<ImageAsset>& rows() const { return m_rows; }
    const QStringList& columns() const { return m_columns; }
    // Through the library's index while the rows are its items, else through
    // an index of the rows by item, made at the first look-up after the rows
    // were replaced or put in another order.
    std::optional<int> rowOf(const QUuid& id) const;
    // The rows of these items, in order; and the first of them. Items fewer
    // than a share of the rows are looked up, more found by one walk over
    // the rows: a catch-up slice of a million items changes a few thousand.
    QList<int> rowsOf(const QSet<QUuid>& ids) const;
    std::optional<int> firstRowOf(const QSet<QUuid>& ids) const;
    // How many times an index of rows of the model's own was made.
    int rowIndexBuilds() const { return m_positions.ownBuilds(); }
    // How many times rowsOf or firstRowOf walked over every row.
    int rowWalks() const { return m_rowWalks; }
    // How many items rowsOf looked up one by one.
    qsizetype rowLookups() const { return m_rowLookups; }
    const ImageAsset* itemAt(int row) const;

    // Replaces the rows and redraws every one (the view's selection is cleared).
    void resetRows(const QList<ImageAsset>& rows);
    // The same items in another order: the view keeps its current cell and
    // open editor on their items, and what it lays out per row.
    void reorderRows(const QList<ImageAsset>& rows);
    // Takes the rows without telling the view: same items in the same order.
    void takeRows(const QList<ImageAsset>& rows);
    // Redraws the rows of these items in every column; their pictures are asked
    // for again, the old one shown until the new one comes. More rows than
    // kRowsToldOneByOne are told as one span from the first to the last.
    void reloadRows(const QSet<QUuid>& ids);
    // As reloadRows for the rows, in order, where their items are known.
    void reloadRowsAt(const QList<int>& rows);
    static constexpr qsizetype kRowsToldOneByOne = 64;
    // As reloadRows for every row, told at once.
    void reloadAllRows();
    // Every cell is drawn again; the pictures stand.
    void redrawAllRows();
    // Replaces the metadata columns (the thumbnail column stays first).
    void setColumns(const QStringList& ids);
    // Forgets every picture (the orientation edits changed).
    void forgetPictures();
    // Pictures were made or remade: the rows drawn ask again.
    void picturesChanged();

    static QColor labelColor(const ImageAsset& item);
    // How many cell texts were worked out.
    int textsMade() const { return m_textsMade; }

private:
    QVariant picture(const ImageAsset& item, int row) const;
    void askPicture(const ImageAsset& item, int row) const;
    // Each with the row the picture was asked for.
    void pictureArrived(const QUuid& id, const std::optional<QImage>& image, int turns, int row) const;
    void retryLater(const ImageAsset& item, int row) const;
    QString cellText(const QString& columnID, const ImageAsset& item) const;
    // Fewer ids than this share of the rows are looked up one by one.
    bool looksUp(const QSet<QUuid>& ids) const;
    // `row` while it still shows the item (a picture asked for a row drawn
    // comes back without a look-up), else the item's row looked up.
    std::optional<int> rowStillOf(const QUuid& id, int row) const;

    ImageLibrary& m_library;
    // The columns of the facts only the info pane works out read them there.
    const MetaColumns::TextServices m_paneFacts = InfoPaneColumns::paneFacts();
    CatalogPictures& m_catalogPictures;
    QList<ImageAsset> m_rows;
    QStringList m_columns;

    ShownPositions m_positions;
    mutable int m_rowWalks = 0;
    mutable qsizetype m_rowLookups = 0;
    mutable QHash<QUuid, QImage> m_pictures;
    // The picture generation in which each item's picture request was answered.
    mutable QHash<QUuid, quint64> m_answered;
    // The row each picture being made was asked for.
    mutable QHash<QUuid, int> m_asking;
    mutable QSet<QUuid> m_cantShow;
    quint64 m_pictureGeneration = 1;
    mutable int m_textsMade = 0;
    QFont m_smallFont;
    QFont m_largeFont;
};

} // namespace vt
