#pragma once

#include "app/ui/DocumentWindow.h"
#include "catalog/Catalog.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "platform/Published.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QMessageBox;

namespace vt {

class CatalogWindow;
class FileCheckRun;

namespace test {

// A photo as a camera leaves it: its capture time and camera in its EXIF.
void makePhoto(const QString& path, const QColor& color, const char* taken);
// The item a catalog has of a photo it added: what it read of the file.
ImageAsset catalogued(const QString& path);
quint64 inodeOf(const QString& path);
// Whether this process holds the file open: a file deleted while open keeps
// its number until it is closed.
bool openHere(const QString& path);
// The alert shown now, none when there is none.
QMessageBox* shownAlert();

// A catalog opened in the window the application makes, its check run and
// folder watcher as the application wires them, and every status line the
// window was given since it opened.
class CatalogRoad : public ::testing::Test {
protected:
    TempFolder home;
    ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    ScopedEnv configHome { "XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toUtf8() };
    std::unique_ptr<Catalog> catalog;
    std::unique_ptr<DocumentWindow> window;
    QStringList statuses;
    // A folder for the photos, made empty.
    QString folder;

    void SetUp() override;
    void TearDown() override;

    ImageLibrary& library();
    FileCheckRun& checks();
    CatalogWindow& catalogWindow();
    const ImageAsset* item(const ImageAsset& was);
    bool settled();

    // Opens the items in a window with these access roots, and waits for the
    // first check and for the watch of the roots.
    void open(const ImageLibrary::Items& items, const QStringList& roots);
    void open(const ImageLibrary::Items& items, const QString& folder)
    {
        open(items, QStringList { folder });
    }
    // A menu command of the window, as its menu item sends it.
    void perform(const QString& action);
    // The title the window gives the command's menu item; empty when disabled.
    QString menuTitle(const QString& action);
    // Photos under these names in the folder, each its own picture and
    // capture time, catalogued.
    ImageLibrary::Items photos(const QString& folder, const QStringList& names);
    // Answers the next alert that has a button of that title with it, also
    // one that runs its own event loop.
    void answerNext(const QString& button);
    // The status lines shown that contain the text.
    QStringList statusesWith(const QString& text) const;

private:
    Subscription m_statusWatch;
};

} // namespace test
} // namespace vt
