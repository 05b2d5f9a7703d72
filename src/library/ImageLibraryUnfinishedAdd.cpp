#include "library/ImageLibrary.h"

#include "platform/PathText.h"

namespace vt {

qint64 ImageLibrary::addedSoFar(const UnfinishedAdd& record) const
{
    QStringList folders;
    QSet<QString> files;
    for (const UnfinishedAdd::Source& source : record.sources) {
        if (source.done.value_or(false))
            continue;
        if (source.isFolder)
            folders.append(
                source.path.endsWith(QLatin1Char('/')) ? source.path : source.path + QLatin1Char('/'));
        else
            files.insert(source.path);
    }
    qint64 count = 0;
    for (const ImageAsset& asset : assets.get()) {
        const QString path = PathText::canonical(asset.path());
        bool under = files.contains(path);
        for (qsizetype i = 0; !under && i < folders.size(); ++i)
            under = path.startsWith(folders[i]);
        if (under)
            ++count;
    }
    return count;
}

void ImageLibrary::setRecord(std::optional<UnfinishedAdd> record)
{
    unfinishedAdd.set(std::move(record));
}

} // namespace vt
