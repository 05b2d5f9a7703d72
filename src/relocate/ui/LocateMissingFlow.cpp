#include "relocate/ui/LocateMissingFlow.h"

#include "details/NewItems.h"
#include "library/ImageLibrary.h"
#include "library/LibraryLocate.h"
#include "library/LibraryRoots.h"
#include "library/ThumbnailStore.h"
#include "platform/MainDelivery.h"
#include "platform/PathText.h"
#include "platform/WorkPool.h"
#include "previews/HeifPicture.h"
#include "relocate/LocateMissing.h"
#include "relocate/LocateProgress.h"
#include "relocate/LocateReviewModel.h"
#include "relocate/LocateWords.h"
#include "relocate/ui/LocateProgressSheet.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>

#include <memory>

namespace vt::LocateMissingFlow {

namespace {

using Kind = LocateMissing::Match::Kind;
using Located = QHash<QUuid, QString>;

// A stored picture as the review shows it; any thread.
QImage pictureOf(const ThumbnailStore::Fetch& fetch)
{
    const std::optional<QByteArray> bytes = fetch ? fetch() : std::nullopt;
    if (!bytes)
        return {};
    if (HeifPicture::looksLikeHeif(bytes->left(64)))
        return HeifPicture::decode(*bytes, 96).value_or(QImage());
    return QImage::fromData(*bytes);
}

// One run, kept alive by the steps that are still to come.
struct Run : std::enable_shared_from_this<Run> {
    QPointer<ImageLibrary> library;
    QPointer<QWidget> window;
    Prompts prompts;
    ImageLibrary::Items targets;
    ImageLibrary::Items remaining;
    Located sameDrive;

    // What the run reconnects when it ends without the folder's files.
    void endWithSameDrive()
    {
        if (library && !sameDrive.isEmpty())
            LibraryLocate::reconnect(*library, sameDrive, true);
    }

    void start()
    {
        QList<QPair<QUuid, FileIdentity>> pairs;
        const QSet<QUuid>& missing = library->missingIDs.get();
        for (const ImageAsset& asset : std::as_const(targets))
            if (missing.contains(asset.id()) && asset.identity())
                pairs.append({ asset.id(), *asset.identity() });
        auto self = shared_from_this();
        LibraryLocate::findRelocations(
            *library, pairs, LibraryRoots::paths(*library), [self](const Located& found) {
                if (!self->library)
                    return;
                const QSet<QString> catalogued = LibraryLocate::catalogPaths(*self->library);
                for (auto it = found.cbegin(); it != found.cend(); ++it)
                    if (!catalogued.contains(PathText::canonical(*it)))
                        self->sameDrive.insert(it.key(), *it);
                for (const ImageAsset& asset : std::as_const(self->targets))
                    if (!self->sameDrive.contains(asset.id()))
                        self->remaining.append(asset);
                if (self->remaining.isEmpty())
                    self->endWithSameDrive();
                else
                    self->step2();
            });
    }

    void step2()
    {
        auto self = shared_from_this();
        prompts.chooseFolder(window, [self](const std::optional<QString>& folder) {
            if (!self->library)
                return;
            if (!folder) {
                self->endWithSameDrive();
                return;
            }
            const QString root = PathText::canonical(*folder);
            WorkPool::start([self, root, name = self->prompts.displayName] {
                const QString shown = name(root);
                MainDelivery::post([self, root, shown] {
                    if (self->library)
                        self->scan(root, shown);
                });
            });
        });
    }

    void scan(const QString& root, const QString& shown)
    {
        auto progress = std::make_shared<LocateProgress>(shown);
        const std::function<void()> endSheet = prompts.showProgress(window, *progress);
        auto self = shared_from_this();
        QPointer<LocateProgress> record(progress.get());
        // Files without an extension are no media format's: a system folder
        // would list thousands of them.
        QSet<QString> extensions = ImageLibrary::supportedExtensions();
        extensions.remove(QString());
        WorkPool::start(
            [self, root, progress, endSheet, record, extensions, stop = progress->stopFlag()] {
                LocateMissing::Scan scan = LocateMissing::list(root, extensions, *stop, [record](int count) {
                    MainDelivery::post([record, count] {
                        if (record)
                            record->setCount(count);
                    });
                });
                MainDelivery::post([self, root, progress, endSheet, scan = std::move(scan)]() mutable {
                    progress->found = std::move(scan.found);
                    progress->unreadableFolders = scan.unreadableFolders;
                    if (endSheet)
                        endSheet();
                    // The flag is read after the sheet has gone: a late Stop still counts.
                    if (!self->library)
                        return;
                    if (progress->stopFlag()->isOn()) {
                        self->endWithSameDrive();
                        return;
                    }
                    self->summarise(root, *progress);
                });
            },
            QThread::HighPriority);
    }

    void summarise(const QString& root, const LocateProgress& progress)
    {
        QList<LocateMissing::Target> wanted;
        for (const ImageAsset& asset : std::as_const(remaining)) {
            LocateMissing::Target target;
            target.id = asset.id();
            target.name = PathText::lastComponent(asset.path());
            if (const qint64 size = NewItems::effectiveSize(asset); size > 0)
                target.size = size;
            target.modified = NewItems::effectiveModified(asset);
            target.created = NewItems::effectiveCreated(asset);
            wanted.append(target);
        }
        QSet<QString> inCatalog = LibraryLocate::catalogPaths(*library);
        for (const QString& path : std::as_const(sameDrive))
            inCatalog.insert(PathText::canonical(path));
        const QHash<QUuid, LocateMissing::Match> result
            = LocateMissing::match(wanted, progress.found, inCatalog);
        QHash<QString, LocateMissing::Candidate> candidates;
        for (const LocateMissing::Candidate& c : progress.found)
            if (!candidates.contains(c.path))
                candidates.insert(c.path, c);
        Located ready = sameDrive;
        bool choose = false;
        for (auto it = result.cbegin(); it != result.cend(); ++it) {
            if (it->kind == Kind::byName)
                ready.insert(it.key(), it->paths.first());
            choose = choose || it->kind == Kind::several || it->kind == Kind::renamed;
        }
        const bool reviewable = !ready.isEmpty() || choose;
        QString informative = LocateMissing::summary(result, int(targets.size()), int(sameDrive.size()),
            progress.folder(), progress.unreadableFolders);
        QStringList buttons;
        if (reviewable) {
            if (!ready.isEmpty())
                buttons << LocateWords::reconnectButton(ready.size());
            buttons << LocateWords::reviewAll() << LocateWords::cancel();
        } else {
            informative += LocateWords::nothingChanged();
            buttons << LocateWords::chooseAnother() << LocateWords::cancel();
        }
        auto self = shared_from_this();
        prompts.ask(window, informative, buttons,
            [self, root, reviewable, ready, result, candidates, withReady = !ready.isEmpty()](int index) {
                if (!self->library)
                    return;
                if (!reviewable) {
                    if (index == 0)
                        self->step2();
                    return;
                }
                const int review = withReady ? 1 : 0;
                if (withReady && index == 0) {
                    LibraryRoots::registerLooseFile(*self->library, root);
                    LibraryLocate::reconnect(*self->library, ready, true);
                } else if (index == review) {
                    self->review(root, result, candidates);
                }
            });
    }

    // The targets' pictures are read and decoded off the main thread, which
    // the catalog's drive could otherwise hold; the review follows.
    void review(const QString& root, const QHash<QUuid, LocateMissing::Match>& result,
        const QHash<QString, LocateMissing::Candidate>& candidates)
    {
        QList<ThumbnailStore::Fetch> fetches;
        for (const ImageAsset& asset : std::as_const(targets))
            fetches.append(library->thumbnailStore.fetch(asset.id()));
        auto self = shared_from_this();
        WorkPool::start([self, root, result, candidates, fetches = std::move(fetches)] {
            QList<QImage> pictures;
            for (const ThumbnailStore::Fetch& fetch : fetches)
                pictures.append(pictureOf(fetch));
            MainDelivery::post([self, root, result, candidates, pictures = std::move(pictures)] {
                if (self->library)
                    self->showReview(root, result, candidates, pictures);
            });
        });
    }

    void showReview(const QString& root, const QHash<QUuid, LocateMissing::Match>& result,
        const QHash<QString, LocateMissing::Candidate>& candidates, const QList<QImage>& pictures)
    {
        QList<LocateRow> rows;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            const ImageAsset& asset = targets.at(i);
            LocateRow row { asset, LocateMissing::Match::notFound(), false, pictures.value(i) };
            if (const auto same = sameDrive.constFind(asset.id()); same != sameDrive.constEnd()) {
                row.match = LocateMissing::Match::byName(PathText::canonical(*same));
                row.sameDrive = true;
            } else if (const auto found = result.constFind(asset.id()); found != result.constEnd()) {
                row.match = *found;
            }
            rows.append(std::move(row));
        }
        auto model = std::make_shared<LocateReviewModel>(std::move(rows), candidates, root);
        auto self = shared_from_this();
        prompts.showReview(window, model, [self, root](const std::optional<Located>& chosen) {
            if (!self->library || !chosen || chosen->isEmpty())
                return;
            LibraryRoots::registerLooseFile(*self->library, root);
            LibraryLocate::reconnect(*self->library, *chosen, true);
        });
    }
};

QString systemDisplayName(const QString& path)
{
    const QStorageInfo storage(path);
    // A drive's top folder goes by the drive's name.
    if (storage.isValid() && PathText::canonical(storage.rootPath()) == path && path != QLatin1String("/")) {
        const QString name = storage.displayName();
        if (!name.isEmpty())
            return name;
    }
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

Prompts Prompts::system()
{
    Prompts prompts;
    prompts.chooseFolder = [](QWidget* window, std::function<void(std::optional<QString>)> done) {
        auto* panel = new QFileDialog(window, LocateWords::panelMessage());
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setWindowModality(Qt::WindowModal);
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly, true);
        panel->setOption(QFileDialog::DontUseNativeDialog, true);
        panel->setLabelText(QFileDialog::Accept, LocateWords::panelPrompt());
        // A sheet shows no title bar: the message stands in the panel too.
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
            auto* message = new QLabel(LocateWords::panelMessage(), panel);
            message->setObjectName(QStringLiteral("message"));
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        }
        QObject::connect(panel, &QFileDialog::finished, panel, [panel, done](int code) {
            const QStringList chosen = panel->selectedFiles();
            done(code == QDialog::Accepted && !chosen.isEmpty() ? std::optional<QString>(chosen.first())
                                                                : std::nullopt);
        });
        panel->open();
    };
    prompts.ask = [](QWidget* window, const QString& informative, const QStringList& buttons,
                      std::function<void(int)> done) {
        auto* alert = new QMessageBox(window);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->setWindowTitle(LocateWords::title());
        alert->setText(LocateWords::title());
        alert->setInformativeText(informative);
        QList<QAbstractButton*> made;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const bool cancel = buttons.at(i) == LocateWords::cancel();
            QPushButton* button
                = alert->addButton(buttons.at(i), cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
            if (i == 0)
                alert->setDefaultButton(button);
            if (cancel)
                alert->setEscapeButton(button);
            made.append(button);
        }
        QObject::connect(alert, &QMessageBox::finished, alert,
            [alert, made, done](int) { done(int(made.indexOf(alert->clickedButton()))); });
        alert->open();
    };
    prompts.showProgress = [](QWidget* window, LocateProgress& progress) -> std::function<void()> {
        QPointer<LocateProgressSheet> sheet(new LocateProgressSheet(progress, window));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        return [sheet] {
            if (sheet) {
                sheet->accept();
                sheet->deleteLater();
            }
        };
    };
    prompts.showReview
        = [](QWidget* window, std::shared_ptr<LocateReviewModel> model, LocateReviewSheet::Done done) {
              auto* sheet = new LocateReviewSheet(std::move(model), window, std::move(done));
              sheet->setAttribute(Qt::WA_DeleteOnClose);
              sheet->open();
          };
    prompts.displayName = &systemDisplayName;
    return prompts;
}

void run(
    ImageLibrary& library, QWidget* window, const std::optional<QSet<QUuid>>& only, const Prompts& prompts)
{
    ImageLibrary::Items targets;
    for (const ImageAsset& asset : library.locateTargets())
        if (!only || only->contains(asset.id()))
            targets.append(asset);
    if (targets.isEmpty()) {
        library.beep();
        library.flashStatus(LocateWords::selectFirst(), std::nullopt);
        return;
    }
    LibraryLocate::rearmRelocation(library, QSet<QUuid>([&] {
        QSet<QUuid> ids;
        for (const ImageAsset& asset : std::as_const(targets))
            ids.insert(asset.id());
        return ids;
    }()));
    auto run = std::make_shared<Run>();
    run->library = &library;
    run->window = window;
    run->prompts = prompts;
    run->targets = std::move(targets);
    run->start();
}

} // namespace vt::LocateMissingFlow
