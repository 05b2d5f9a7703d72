// A small stand-in for a file manager's folder window: takes drops of file
// URIs (text/uri-list) and moves the files into its folder, never replacing a
// file there, a rename within a drive and a copy then removal across drives,
// as file managers do; lists what the folder holds. For looking at drag-outs
// under a virtual display. With --trash it stands for the desktop's Trash:
// dropped files go to the Trash through `gio trash`, and it lists the home
// Trash's files.
//
//   vt_uri_drop_folder FOLDER
//   vt_uri_drop_folder --trash
#include "fileops/SafeCopy.h"
#include "platform/FreedesktopTrash.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <sys/stat.h>

namespace {

dev_t deviceOf(const QString& path)
{
    struct stat st { };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_dev;
}

class DropFolder : public QWidget {
public:
    DropFolder(const QString& folder, bool trash)
        : m_folder(folder)
        , m_trash(trash)
    {
        setWindowTitle(
            trash ? QStringLiteral("Trash") : QStringLiteral("Folder \u2013 ") + QDir(folder).dirName());
        setAcceptDrops(true);
        auto* layout = new QVBoxLayout(this);
        m_title = new QLabel(QStringLiteral("Drop files here to move them into\n") + folder, this);
        m_list = new QListWidget(this);
        m_list->setAcceptDrops(false);
        layout->addWidget(m_title);
        layout->addWidget(m_list);
        refresh();
        resize(420, 360);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls()) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        int moved = 0;
        std::printf("dropped: %s\n", qPrintable(event->mimeData()->formats().join(QLatin1Char(' '))));
        QList<QUrl> urls = event->mimeData()->urls();
        // Some sources hand the list over only as text.
        if (urls.isEmpty())
            for (const QString& line :
                QString::fromUtf8(event->mimeData()->data("text/uri-list")).split('\n'))
                if (!line.trimmed().isEmpty() && !line.startsWith('#'))
                    urls << QUrl(line.trimmed());
        for (const QUrl& url : std::as_const(urls)) {
            if (!url.isLocalFile()) {
                std::printf("not a file: %s\n", qPrintable(url.toString()));
                continue;
            }
            const QString from = url.toLocalFile();
            const QString to = m_folder + QLatin1Char('/') + from.mid(from.lastIndexOf(QLatin1Char('/')) + 1);
            bool done = false;
            if (m_trash) {
                done = QProcess::execute(QStringLiteral("gio"), { QStringLiteral("trash"), from }) == 0;
            } else if (deviceOf(from) == deviceOf(m_folder)) {
                done = vt::SafeCopy::moveNoReplace(from, to).kind == vt::SafeCopy::Step::Kind::done;
            } else if (vt::SafeCopy::copyComplete(from, to).kind == vt::SafeCopy::Step::Kind::done) {
                done = QFile::remove(from);
            }
            std::printf("%s %s -> %s\n", done ? "moved" : "left", qPrintable(from), qPrintable(to));
            moved += done ? 1 : 0;
        }
        std::fflush(stdout);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        const QString done = m_trash ? QStringLiteral("%1 file(s) moved to the Trash\n")
                                     : QStringLiteral("%1 file(s) moved into\n");
        m_title->setText(done.arg(moved) + m_folder);
        refresh();
    }

private:
    void refresh()
    {
        m_list->clear();
        m_list->addItems(QDir(m_folder).entryList(QDir::Files, QDir::Name));
    }

    QString m_folder;
    bool m_trash = false;
    QLabel* m_title = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vt_uri_drop_folder FOLDER | --trash\n");
        return 2;
    }
    const bool trash = QString::fromLocal8Bit(argv[1]) == QLatin1String("--trash");
    const QString folder = trash ? vt::FreedesktopTrash::homeTrash() + QStringLiteral("/files")
                                 : QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    DropFolder window(folder, trash);
    window.move(1100, 80);
    window.show();
    return app.exec();
}
