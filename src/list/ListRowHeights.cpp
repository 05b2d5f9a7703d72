#include "list/ListRowHeights.h"

#include "list/ListRules.h"
#include "list/MetaColumns.h"

#include <cmath>

namespace vt {

ListRowHeights::ListRowHeights(const ImageLibrary& library, DecodedSize decodedSize)
    : m_library(library)
    , m_decodedSize(std::move(decodedSize))
{
}

std::optional<double> ListRowHeights::aspectRatio(const ImageAsset& item)
{
    const auto cached = m_aspects.constFind(item.id());
    if (cached != m_aspects.constEnd())
        return *cached;
    std::optional<double> aspect;
    const auto [width, height] = MetaColumns::displayedSize(item, &m_library);
    if (width > 0 && height > 0) {
        aspect = double(height) / double(width);
    } else if (m_decodedSize) {
        const std::optional<QSize> picture = m_decodedSize(item);
        if (picture && picture->width() > 0 && picture->height() > 0)
            aspect = double(picture->height()) / double(picture->width());
    }
    // Nothing is kept while the shape is unknown: it is asked again next time.
    if (aspect)
        m_aspects.insert(item.id(), *aspect);
    return aspect;
}

int ListRowHeights::rowHeight(const ImageAsset& item, ListSize size, double systemFontSize)
{
    ++m_heightsWorkedOut;
    return int(std::lround(ListRules::rowHeight(size, aspectRatio(item), systemFontSize)));
}

int ListRowHeights::squareRowHeight(ListSize size, double systemFontSize)
{
    return int(std::lround(ListRules::rowHeight(size, std::nullopt, systemFontSize)));
}

bool ListRowHeights::sameShape(const ImageAsset& before, const ImageAsset& after)
{
    const auto& a = before.metadata();
    const auto& b = after.metadata();
    const auto size = [](const std::optional<AssetMetadata>& m) {
        return m ? std::pair(m->pixelWidth, m->pixelHeight) : std::pair<qint64, qint64>(0, 0);
    };
    const auto orientation = [](const ImageAsset& item) {
        const ExtendedMetadata* ext = item.extendedMetadata();
        return ext ? ext->orientation() : std::nullopt;
    };
    return size(a) == size(b) && orientation(before) == orientation(after);
}

void ListRowHeights::forgetShapes()
{
    m_aspects.clear();
}

void ListRowHeights::forgetShape(const QUuid& id)
{
    m_aspects.remove(id);
}

void ListRowHeights::forgetChangedShapes(const QList<ImageAsset>& before, const QList<ImageAsset>& after,
    const QSet<QUuid>& changed, const std::optional<QList<qsizetype>>& at)
{
    if (changed.isEmpty())
        return;
    const auto reshape = [&](qsizetype place) {
        const ImageAsset& was = before.at(place);
        const ImageAsset& now = after.at(place);
        if (was.sharesValueWith(now) || !changed.contains(now.id()))
            return;
        if (!knowsShape(now.id()) || !sameShape(was, now))
            forgetShape(now.id());
    };
    if (at) {
        for (const qsizetype place : *at)
            reshape(place);
    } else {
        for (qsizetype place = 0; place < after.size(); ++place)
            reshape(place);
    }
}

} // namespace vt
