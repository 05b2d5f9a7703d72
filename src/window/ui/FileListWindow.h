#pragma once

#include "platform/Published.h"
#include "window/FileListContent.h"
#include "window/FileManagerReveal.h"
#include "window/ui/WindowAlerts.h"

#include <QApplication>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace vt {

class ImageLibrary;

// A small window listing files in one or more titled tables, with a message
// above and optionally one checkbox below; the files can be shown in the file
// manager. It edits nothing and stays open when its catalog window closes.
class FileListWindow : public QWidget {
    Q_OBJECT
public:
    using Row = FileListContent::Row;

    struct Toggle {
        QString title;
        std::function<bool()> isOn;
        std::function<void(bool)> set;
        // Follows outside changes of the state; called with a setter.
        std::function<Subscription(std::function<void(bool)>)> changes;
    };

    // Opens a new list window centred on the key window; nothing for no rows.
    static FileListWindow* show(const QString& title, const QString& message, const QList<Row>& rows,
        std::optional<Toggle> toggle = {});
    // The windows open now.
    static QList<FileListWindow*>& open();

    // The Files That Cannot Be Added list; nothing when both lists are empty.
    static FileListWindow* showSkipped(const QList<MediaFormats::Skipped>& files,
        const QList<MediaFormats::Skipped>& leftOut, const std::optional<QString>& catalog,
        ImageLibrary* library);

    ~FileListWindow() override;

    QList<QTreeWidget*> tables() const { return m_tables; }
    QPushButton* showButton() const { return m_showButton; }
    QCheckBox* toggleBox() const { return m_toggleBox; }
    // Shows the selected rows of every pane in the file manager; beeps when
    // none of them can be reached, and says where they are when no file
    // manager answers.
    void showSelected();
    // The alert when nothing could be shown; tests count it.
    std::function<void()> beep = [] { QApplication::beep(); };
    // Shows files in the file manager; whether it answered. Tests put their own here.
    std::function<bool(const QStringList& paths)> showInFileManager = &FileManagerReveal::show;
    // Answers the window's alert in place of the user; unset, the real alert shows. Tests set it.
    WindowAlerts::Asker alertAsker;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FileListWindow(
        const QString& title, const QString& message, const QList<Row>& rows, std::optional<Toggle> toggle);
    void selectionChanged(QTreeWidget* changed);
    void reveal(const QStringList& paths);

    QList<FileListContent::Pane> m_panes;
    QList<QTreeWidget*> m_tables;
    std::optional<Toggle> m_toggle;
    QCheckBox* m_toggleBox = nullptr;
    Subscription m_toggleWatch;
    QPushButton* m_showButton = nullptr;
};

} // namespace vt
