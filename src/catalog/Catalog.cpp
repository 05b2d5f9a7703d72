#include "catalog/Catalog.h"

#include "catalog/CatalogQuietWrite.h"
#include "catalog/CatalogWork.h"
#include "catalog/PackageWrites.h"
#include "catalog/PreviousCopies.h"
#include "library/ImageLibrary.h"
#include "platform/Bookmark.h"
#include "platform/SerialQueue.h"

#include <QPointer>
#include <QUuid>

namespace vt {

namespace {

QList<Catalog*>& registry()
{
    static QList<Catalog*> catalogs;
    return catalogs;
}

} // namespace

Catalog::Catalog()
    : m_library(std::make_unique<ImageLibrary>())
    , m_work(std::make_unique<CatalogWork>(*m_library))
    , m_inUseSession(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , m_packageQueue(std::make_unique<SerialQueue>(QString::fromLatin1(PackageWrites::queueLabel)))
{
    setFileType(QString::fromLatin1(typeName));
    // A save in flight counts among the package writes that quitting waits for.
    setWritesGroup(&PackageWrites::pending());
    // Pictures are read from wherever the catalog lives when they are asked for.
    m_library->thumbnailStore.readFromPackage = [this](const QString& name) -> std::optional<QByteArray> {
        return fileURL() ? readPicture(*fileURL(), name) : std::nullopt;
    };
    // The mirror of the unfinished add is kept under the catalog's identifier;
    // a catalog in the backups folder keeps none.
    QPointer<Catalog> self(this);
    m_library->addRecordID = [self]() -> std::optional<QString> {
        if (!self || PreviousCopies::isInBackups(self->fileURL()))
            return std::nullopt;
        return self->m_catalogID;
    };
    registry().append(this);
}

Catalog::~Catalog()
{
    registry().removeOne(this);
    m_cancellables.clear();
    finishWrites();
    m_packageQueue.reset();
}

ImageLibrary* Catalog::liveLibrary(const QUuid& documentID)
{
    for (Catalog* catalog : registry())
        if (catalog->m_library->documentID == documentID)
            return catalog->m_library.get();
    return nullptr;
}

const QList<Catalog*>& Catalog::openCatalogs()
{
    return registry();
}

Catalog::BookmarkResolver Catalog::systemBookmarkResolver()
{
    return [](const QByteArray& bytes) -> std::optional<ResolvedBookmark> {
        const std::optional<Bookmark::Resolved> resolved = Bookmark::resolve(bytes);
        if (!resolved)
            return std::nullopt;
        return ResolvedBookmark { resolved->path, resolved->stale,
            resolved->stale ? Bookmark::make(resolved->path) : QByteArray() };
    };
}

void Catalog::setOpenReadOnly(bool readOnly, std::optional<QString> by)
{
    m_openReadOnly = readOnly;
    m_openElsewhereBy = std::move(by);
}

CatalogData Catalog::currentCatalogData() const
{
    return CatalogRecord::build(*m_library, m_catalogID, m_lastKnownWindow);
}

void Catalog::writeQuietlyIfNeeded()
{
    CatalogQuietWrite::writeIfNeeded(*this);
}

} // namespace vt
