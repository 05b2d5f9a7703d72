#include "platform/Document.h"

#include "platform/DurableWrite.h"
#include "platform/MainDelivery.h"
#include "platform/SerialQueue.h"
#include "platform/WorkGroup.h"

#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace vt {

namespace {

std::optional<QDateTime> modificationDate(const QString& path)
{
    struct stat st { };
    if (::stat(path.toUtf8().constData(), &st) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(
        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

void removeTree(const QString& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path.toUtf8().toStdString()), ignored);
}

} // namespace

Document::Document(QObject* parent)
    : QObject(parent)
    , m_writeQueue(std::make_unique<SerialQueue>(QStringLiteral("document-writes")))
{
}

Document::~Document()
{
    finishWrites();
}

void Document::finishWrites()
{
    if (m_writeQueue && !m_writeQueue->isCurrent())
        m_writeQueue->sync([] {});
}

QString Document::displayName() const
{
    if (!m_fileURL || m_fileURL->isEmpty())
        return m_untitledNumber > 1 ? QStringLiteral("Untitled %1").arg(m_untitledNumber)
                                    : QStringLiteral("Untitled");
    return QFileInfo(*m_fileURL).completeBaseName();
}

int Document::nextUntitledNumber(const QList<int>& taken)
{
    int number = 1;
    while (taken.contains(number))
        ++number;
    return number;
}

void Document::updateChangeCount(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::done:
    case ChangeKind::redone:
        ++m_changeCount;
        break;
    case ChangeKind::undone:
        --m_changeCount;
        break;
    case ChangeKind::cleared:
        m_changeCount = 0;
        break;
    }
    ++m_changeGeneration;
}

void Document::read(const QString& url, const QString& type)
{
    read(FileWrapper::read(url), type);
}

void Document::read(const FileWrapper&, const QString&)
{
    throw DocumentError::file(DocumentError::readNoSuchFile);
}

void Document::open(const QString& url, const QString& type)
{
    read(url, type);
    adoptOpened(url, type);
}

void Document::adoptOpened(const QString& url, const QString& type)
{
    m_fileURL = url;
    m_fileType = type;
    m_fileModificationDate = modificationDate(url);
}

void Document::save(const QString& url, const QString& type, SaveOperation operation, Completion completion)
{
    m_saving = true;
    const std::uint64_t generation = m_changeGeneration;
    QPointer<Document> self(this);
    auto finish = [self, url, type, operation, generation, completion](std::exception_ptr error) {
        if (self && !error && operation != SaveOperation::saveTo) {
            self->m_fileURL = url;
            self->m_fileType = type;
            self->m_fileModificationDate = modificationDate(url);
            // Changes made while the write ran keep the document edited.
            if (self->m_changeGeneration == generation)
                self->updateChangeCount(ChangeKind::cleared);
        }
        if (completion)
            completion(error);
        if (self)
            self->endSave();
    };

    // One write at a time; what it throws is handed on.
    auto write = [this, url, type, operation]() -> std::exception_ptr {
        std::lock_guard lock(m_writeLock);
        try {
            writeSafely(url, type, operation);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    if (canAsynchronouslyWrite(url, type, operation)) {
        WorkGroup* group = m_writesGroup;
        if (group)
            group->enter();
        m_writeQueue->async([write, group, finish] {
            const std::exception_ptr error = write();
            if (group)
                group->leave();
            MainDelivery::post([finish, error] { finish(error); });
        });
        return;
    }
    finish(write());
}

void Document::endSave()
{
    m_saving = false;
    while (!m_saving && !m_afterSave.empty()) {
        std::function<void()> work = std::move(m_afterSave.front());
        m_afterSave.pop_front();
        work();
    }
}

void Document::afterSaveEnds(std::function<void()> work)
{
    if (!m_saving) {
        work();
        return;
    }
    m_afterSave.push_back(std::move(work));
}

bool Document::canAsynchronouslyWrite(const QString&, const QString&, SaveOperation) const
{
    return false;
}

void Document::writeSafely(const QString& url, const QString& type, SaveOperation operation)
{
    const QFileInfo target(url);
    const QString temporary = target.absolutePath() + QStringLiteral("/.vantorelle-saving-")
        + QString::number(QRandomGenerator::system()->generate64(), 16) + QLatin1Char('-')
        + target.fileName();
    try {
        write(temporary, type, operation, m_fileURL);
    } catch (...) {
        removeTree(temporary);
        throw;
    }
    const DurableWrite::FolderResult placed = DurableWrite::replaceFolder(temporary, url);
    if (!placed.ok) {
        removeTree(temporary);
        throw DocumentError::posix(placed.error, url);
    }
    if (placed.exchanged)
        removeTree(temporary); // the replaced item, now under the temporary name
}

void Document::write(const QString& url, const QString& type, SaveOperation, const std::optional<QString>&)
{
    fileWrapper(type).write(url);
}

FileWrapper Document::fileWrapper(const QString&)
{
    throw DocumentError::file(DocumentError::writeUnknown);
}

void Document::saveDocument(DidSave didSave)
{
    if (!m_fileURL) {
        runModalSavePanel(SaveOperation::saveAs, std::move(didSave));
        return;
    }
    QPointer<Document> self(this);
    save(*m_fileURL, m_fileType, SaveOperation::save, [self, didSave](std::exception_ptr error) {
        if (error && self)
            self->presentError(error);
        if (didSave)
            didSave(!error);
    });
}

void Document::saveDocumentAs(DidSave didSave)
{
    runModalSavePanel(SaveOperation::saveAs, std::move(didSave));
}

void Document::runModalSavePanel(SaveOperation operation, DidSave didSave)
{
    const std::optional<QString> place = savePanel ? savePanel(*this, operation) : std::nullopt;
    if (!place) {
        if (didSave)
            didSave(false);
        return;
    }
    QPointer<Document> self(this);
    save(*place, m_fileType, operation, [self, didSave](std::exception_ptr error) {
        if (error && self)
            self->presentError(error);
        if (didSave)
            didSave(!error);
    });
}

DocumentError Document::willPresentError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DocumentError& failure) {
        return failure;
    } catch (const std::exception& failure) {
        return DocumentError(QString(), 0, QString::fromUtf8(failure.what()));
    } catch (...) {
        return DocumentError(QString(), 0);
    }
}

void Document::presentError(std::exception_ptr error)
{
    const DocumentError shown = willPresentError(error);
    if (errorPresenter)
        errorPresenter(*this, shown);
}

} // namespace vt
