#pragma once

#include "app/LibraryWork.h"
#include "app/ui/CatalogClosing.h"
#include "app/ui/ClosePrompts.h"
#include "app/ui/QuitGate.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogFormat.h"
#include "catalog/ui/CatalogWindowRole.h"
#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace vt::test {

// A top-level window that shows a catalog, as the catalog window does.
class FakeCatalogWindow : public QWidget, public CatalogWindowRole {
public:
    explicit FakeCatalogWindow(ImageLibrary* library)
        : m_library(library)
    {
    }
    CommandResponder* windowCommands() override { return nullptr; }
    ImageLibrary* catalogLibrary() override { return m_library; }
    bool stepView(int) override { return false; }
    bool canMoveSelection(bool) const override { return false; }
    bool canRateFromKeys() const override { return false; }

private:
    ImageLibrary* m_library;
};

// One alert as the closing code asked it.
struct AskedAlert {
    ClosePrompts::Alert alert;
    QWidget* window = nullptr;
};

// Real catalog packages in a private folder, alerts answered from a script, and
// the document controller's final close recorded.
class ClosingFixture : public ::testing::Test {
public:
    TempFolder home;
    ScopedEnv dataHome { "XDG_DATA_HOME", home.path().toUtf8() };
    std::vector<AskedAlert> asked;
    // Responses given in order; an alert asked with none left is held unanswered.
    std::deque<int> script;
    std::vector<ClosePrompts::Reply> held;
    std::vector<Catalog*> finalClosed;
    std::vector<std::pair<ImageLibrary*, bool>> pausedChanges;
    int addStops = 0;
    // Answers every alert from the script; handed to each catalog's closing
    // and to the quit.
    ClosePrompts::Asker asker
        = [this](const ClosePrompts::Alert& alert, QWidget* window, ClosePrompts::Reply reply) {
              asked.push_back({ alert, window });
              if (script.empty()) {
                  held.push_back(std::move(reply));
                  return;
              }
              const int response = script.front();
              script.pop_front();
              // The alert ends on a later turn, as a real one does.
              QTimer::singleShot(0, qApp, [reply, response] { reply(response); });
          };

    void SetUp() override { QuitGate::resetApproval(); }

    void TearDown() override { QuitGate::resetApproval(); }

    static QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    // A package of two items.
    QString makePackage(const QString& name) const
    {
        CatalogData data;
        data.catalogID = idText(QUuid::createUuid());
        QList<CatalogTile> tiles;
        for (const char* file : { "a.jpg", "b.jpg" }) {
            CatalogTile tile;
            tile.id = idText(QUuid::createUuid());
            tile.path = home.file(QStringLiteral("photos/") + QLatin1String(file));
            tiles.append(tile);
        }
        data.tiles = tiles;
        const QString package = home.file(name + QStringLiteral(".vantorelle"));
        QDir().mkpath(package + QStringLiteral("/Thumbnails"));
        QFile file(package + QStringLiteral("/catalog.plist"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CatalogFormat::encode(data));
        return package;
    }

    // The catalog's closing as the fixture records it: every final close is
    // noted, every alert answered from the script.
    void hookUp(Catalog& catalog)
    {
        CatalogClosing::Hooks& hooks = CatalogClosing::of(catalog).hooks;
        hooks.frameworkClose = [this](Catalog& closed) { finalClosed.push_back(&closed); };
        hooks.addControl.setPaused = [this](ImageLibrary& library, bool paused) {
            pausedChanges.push_back({ &library, paused });
        };
        hooks.addControl.stop = [this](ImageLibrary& library) {
            ++addStops;
            library.isScanning.set(false);
        };
        hooks.asker = asker;
    }

    std::unique_ptr<Catalog> open(const QString& name)
    {
        auto catalog = std::make_unique<Catalog>();
        hookUp(*catalog);
        catalog->open(makePackage(name), QString::fromLatin1(Catalog::typeName));
        catalog->makeWindowControllers();
        EXPECT_TRUE(waitUntil([&] { return catalog->isReadyForEdits(); }));
        return catalog;
    }

    // A real change: the first item gets a rating.
    static void edit(Catalog& catalog)
    {
        ImageLibrary& library = catalog.library();
        auto ratings = library.editedRatings.get();
        ratings.insert(library.assets.get().first().id(), 4);
        library.editedRatings.set(ratings);
        EXPECT_TRUE(waitUntil([&] { return catalog.isDocumentEdited(); }));
    }

    // Fields of the first item still to be written into its file.
    static void makePending(Catalog& catalog, MetaFieldSet fields)
    {
        ImageLibrary& library = catalog.library();
        auto pending = library.pendingEmbedFields.get();
        pending.insert(library.assets.get().first().id(), fields);
        library.pendingEmbedFields.set(pending);
    }

    // Answers of a close conversation.
    struct Outcome {
        bool done = false;
        bool result = false;
        int calls = 0;
    };
    static CatalogClosing::Completion record(std::shared_ptr<Outcome> outcome)
    {
        return [outcome](bool result) {
            outcome->done = true;
            outcome->result = result;
            ++outcome->calls;
        };
    }

    static std::shared_ptr<Outcome> ask(Catalog& catalog, const char* tag = CatalogClosing::closeTag)
    {
        auto outcome = std::make_shared<Outcome>();
        CatalogClosing::of(catalog).askCloseQuestions(QString::fromLatin1(tag), record(outcome));
        return outcome;
    }

    static bool settle(const std::shared_ptr<Outcome>& outcome)
    {
        return waitUntil([&] { return outcome->done; });
    }

    bool wasFinalClosed(const Catalog& catalog) const
    {
        return std::find(finalClosed.begin(), finalClosed.end(), &catalog) != finalClosed.end();
    }
};

} // namespace vt::test
