// The merged values of rows over the selected items.
#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "filestate/FileFacts.h"
#include "infopane/InfoField.h"
#include "infopane/InfoPaneColumns.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"

#include <QHash>

#include <tuple>

namespace vt {

SelectedItems::SelectedItems(QList<ImageAsset> list)
    : items(std::move(list))
{
    size_t seed = ::qHash(qint64(items.size()), size_t(0x9e3779b9));
    for (const ImageAsset& item : items)
        seed = qHashMulti(seed, item.id());
    stamp = qint64(seed);
}

namespace InfoPaneModel {
namespace {

// What the remembered texts are valid for: a change of any part drops them all.
struct RememberedKey {
    const ImageLibrary* catalog = nullptr;
    QUuid catalogID;
    QString selection;
    std::uint64_t details = 0;
    // Edits and re-reads that leave the metadata revision alone (a label-only
    // write, an unsaved text) still change what a column row shows.
    std::uint64_t items = 0;
    std::uint64_t edits = 0;
    qint64 units = 0;
    std::uint64_t turns = 0;
    qint64 disks = 0;

    bool operator==(const RememberedKey&) const = default;
};

std::optional<RememberedKey>& rememberedFor()
{
    static std::optional<RememberedKey> key;
    return key;
}

QHash<QUuid, QString>& remembered()
{
    static QHash<QUuid, QString> values;
    return values;
}

std::optional<QString> valueOf(const InfoField& field, const ImageAsset& item, const ImageLibrary& library)
{
    std::optional<QString> v = field.value(item, library);
    if (v && v->isEmpty())
        return std::nullopt;
    return v;
}

QString plain(const InfoField& field, const SelectedItems& selected, const ImageLibrary& library)
{
    if (!field.value)
        return QStringLiteral("----------");
    if (selected.isEmpty())
        return QStringLiteral("-");
    const std::optional<QString> first = valueOf(field, selected[0], library);
    for (qsizetype i = 1; i < selected.size(); ++i) {
        if (valueOf(field, selected[i], library) != first)
            return QStringLiteral("-");
    }
    return first.value_or(QStringLiteral("-"));
}

std::optional<qint64> sizeOf(const ImageAsset& item)
{
    const qint64 size = item.metadata() ? item.metadata()->sizeBytes
                                        : FileFacts::shared().facts(item.path()).size.value_or(0);
    if (size <= 0)
        return std::nullopt;
    return size;
}

QString bySize(const InfoField& field, const SelectedItems& selected, const ImageLibrary& library)
{
    qsizetype smallest = -1;
    qsizetype largest = -1;
    qint64 low = 0;
    qint64 high = 0;
    bool missing = false;
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const std::optional<qint64> size = sizeOf(selected[i]);
        if (!size) {
            missing = true;
            continue;
        }
        if (smallest < 0 || *size < low) {
            smallest = i;
            low = *size;
        }
        if (largest < 0 || *size > high) {
            largest = i;
            high = *size;
        }
    }
    if (smallest < 0)
        return valueOf(field, selected[0], library).value_or(QStringLiteral("-"));
    if (missing)
        return QStringLiteral("-");
    const std::optional<QString> a = valueOf(field, selected[smallest], library);
    const std::optional<QString> b = valueOf(field, selected[largest], library);
    if (!a || !b || *a != *b)
        return QStringLiteral("-");
    return *a;
}

QString byRawKey(const InfoField& field, const SelectedItems& selected, const ImageLibrary& library,
    const std::function<InfoPaneColumns::RawKey(const ImageAsset&)>& rawKey)
{
    const InfoPaneColumns::RawKey k = rawKey(selected[0]);
    const std::optional<QString> first = valueOf(field, selected[0], library);
    for (qsizetype i = 1; i < selected.size(); ++i) {
        if (rawKey(selected[i]) == k)
            continue;
        if (valueOf(field, selected[i], library) != first)
            return QStringLiteral("-");
    }
    return first.value_or(QStringLiteral("-"));
}

bool trusted(const ImageAsset& item, const QSet<QString>& untrusted)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    if (!ext)
        return true;
    std::optional<QString> choice;
    if (ext->gpsTrustChoice() && *ext->gpsTrustChoice() != QLatin1String("follow")) {
        choice = *ext->gpsTrustChoice();
    } else if (ext->gpsTrustInFile()) {
        const QString inFile = ext->gpsTrustInFile()->toLower();
        if (inFile == QLatin1String("trust"))
            choice = QStringLiteral("trust");
        else if (inFile == QLatin1String("donttrust"))
            choice = QStringLiteral("dontTrust");
    }
    if (choice)
        return *choice == QLatin1String("trust");
    if (ext->gpsChangedLater().value_or(false) || ext->gpsManual().value_or(false))
        return true;
    QString key;
    if (GPSFacts::gpsAddedLater(*ext))
        key = QStringLiteral("VT.gps-added-later");
    else
        key = ext->make().value_or(QString()).trimmed() + QChar(0x1F)
            + ext->model().value_or(QString()).trimmed();
    return !untrusted.contains(key);
}

} // namespace

qint64& volumeNameGeneration()
{
    static qint64 generation = 0;
    return generation;
}

QString resolve(const InfoField& field, const SelectedItems& selected, const ImageLibrary& library)
{
    return plain(field, selected, library);
}

QString resolve(const InfoField& field, const SelectedItems& selected, const ImageLibrary& library,
    const std::optional<QString>& selectionKey, qint64 units)
{
    if (!selectionKey || !field.columnID)
        return plain(field, selected, library);
    const RememberedKey key { &library, library.documentID, *selectionKey, library.metadataRevision(),
        library.assetsRevision(), library.tileTextRevision, units, library.orientationRevision,
        volumeNameGeneration() };
    if (rememberedFor() != key) {
        remembered().clear();
        rememberedFor() = key;
    }
    const auto found = remembered().constFind(field.id);
    if (found != remembered().constEnd())
        return *found;
    QString text;
    if (*field.columnID == QLatin1String("size") && field.value && !selected.isEmpty()) {
        text = bySize(field, selected, library);
    } else if (const auto rawKey = InfoPaneColumns::rawKey(*field.columnID);
               rawKey && field.value && !selected.isEmpty()) {
        text = byRawKey(field, selected, library, *rawKey);
    } else {
        text = plain(field, selected, library);
    }
    remembered().insert(field.id, text);
    return text;
}

QStringList resolveMulti(const InfoField& field, const SelectedItems& selected, const ImageLibrary& library)
{
    if (!field.multiValue || selected.isEmpty())
        return {};
    const QStringList first = field.multiValue(selected[0], library);
    for (qsizetype i = 1; i < selected.size(); ++i) {
        if (field.multiValue(selected[i], library) != first)
            return {};
    }
    return first;
}

std::optional<InfoSwatch> resolveSwatch(
    const InfoField& field, const SelectedItems& selected, const ImageLibrary& library)
{
    if (!field.swatch || selected.isEmpty())
        return std::nullopt;
    const std::optional<InfoSwatch> first = field.swatch(selected[0], library);
    for (qsizetype i = 1; i < selected.size(); ++i) {
        const std::optional<InfoSwatch> other = field.swatch(selected[i], library);
        if (bool(other) != bool(first) || (first && other->text != first->text))
            return std::nullopt;
    }
    return first ? field.swatch(selected[0], library) : std::nullopt;
}

bool allGPSUntrusted(const SelectedItems& selected)
{
    if (selected.isEmpty())
        return false;
    const QSet<QString> untrusted = GPSTrust::shared().untrusted();
    for (const ImageAsset& item : selected.items) {
        if (trusted(item, untrusted))
            return false;
    }
    return true;
}

} // namespace InfoPaneModel
} // namespace vt
