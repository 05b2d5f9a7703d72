#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>

class QAbstractItemView;
class QFileSystemModel;
class QModelIndex;

namespace vt {

// A save dialog in which package folders count as files: a selected package
// keeps the Save button (the plain dialog offers "Open" for any folder), and
// choosing it — Save, Return or a double click — gives the package itself
// instead of walking into it. Replacing what is there is left to the caller,
// which asks about a package as about any existing item. Other folders open
// as usual. Always Qt's own dialog: a desktop's dialog knows no packages.
class PackageSaveDialog : public QFileDialog {
    Q_OBJECT

public:
    using IsPackage = std::function<bool(const QString& path)>;

    PackageSaveDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
        IsPackage isPackage);

    // The path chosen once the dialog was accepted: a package as it is, else
    // what the dialog selected.
    QString chosenPath() const;

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchViews();
    QString pathAt(const QModelIndex& index) const;
    bool choosePackage(const QString& path);
    void keepSaveButton();

    IsPackage m_isPackage;
    QFileSystemModel* m_model = nullptr;
    QList<QAbstractItemView*> m_views;
    QString m_chosen;
};

} // namespace vt
