#pragma once

#include "library/ImageAsset.h"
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
    std::optional<int> rowOf(const QUuid& id) const;
    const ImageAsset* itemAt(int row) const;

    // Replaces the rows and redraws every one (the view's selection is cleared).
    void resetRows(const QList<ImageAsset>& rows);
    // Takes the rows without telling the view: same items in the same order.
    void takeRows(const QList<ImageAsset>& rows);
    // Redraws the rows of these items in every column; their pictures are asked
    // for again, the old one shown until the new one comes. More rows than
    // kRowsToldOneByOne are told as one span from the first to the last.
    void reloadRows(const QSet<QUuid>& ids);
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
    QVariant picture(const ImageAsset& item) const;
    void askPicture(const ImageAsset& item) const;
    void pictureArrived(const QUuid& id, const std::optional<QImage>& image, int turns) const;
    void retryLater(const ImageAsset& item, double seconds) const;
    QString cellText(const QString& columnID, const ImageAsset& item) const;
    void makeRowIndex() const;

    ImageLibrary& m_library;
    CatalogPictures& m_catalogPictures;
    QList<ImageAsset> m_rows;
    QStringList m_columns;

    mutable QHash<QUuid, int> m_rowIndex;
    mutable bool m_rowIndexValid = false;
    mutable QHash<QUuid, QImage> m_pictures;
    // The picture generation in which each item's picture request was answered.
    mutable QHash<QUuid, quint64> m_answered;
    mutable QSet<QUuid> m_asking;
    mutable QSet<QUuid> m_cantShow;
    quint64 m_pictureGeneration = 1;
    mutable int m_textsMade = 0;
    QFont m_smallFont;
    QFont m_largeFont;
};

} // namespace vt
