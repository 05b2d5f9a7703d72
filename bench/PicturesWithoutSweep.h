#pragma once

#include "library/ImageLibrary.h"
#include "library/PictureRole.h"
#include "previews/CatalogPictures.h"

namespace vt {

// A catalog's pictures as the benchmarks time them: everything the library
// hands over, but the whole-catalog picture pass that the application starts
// after an open, an add, a sort or a rebuild, which would run beside what is
// timed (and which the details of an add wait for). Made after the library and
// the pictures, gone before them.
class PicturesWithoutSweep : public PictureRole {
public:
    PicturesWithoutSweep(ImageLibrary& library, CatalogPictures& pictures)
        : m_library(library)
        , m_pictures(pictures)
    {
        m_library.setPictures(this);
    }
    ~PicturesWithoutSweep() override { m_library.setPictures(&m_pictures); }
    PicturesWithoutSweep(const PicturesWithoutSweep&) = delete;
    PicturesWithoutSweep& operator=(const PicturesWithoutSweep&) = delete;

    void warmNewlyAdded(const QSet<QUuid>& ids) override { m_pictures.warmNewlyAdded(ids); }
    void warmAllThumbnails() override { }
    void stopPicturePasses() override { m_pictures.stopPicturePasses(); }
    void sharpenPreviews() override { m_pictures.sharpenPreviews(); }
    void stopSharpening(const QString& why) override { m_pictures.stopSharpening(why); }
    int evictThumbnails(const QString& path, bool keepStandIn) override
    {
        return m_pictures.evictThumbnails(path, keepStandIn);
    }
    void carryThumbnails(const QString& from, const QString& to) override
    {
        m_pictures.carryThumbnails(from, to);
    }
    void rotateCachedThumbnails(const QUuid& id, const QString& path, int quarterTurnsCW) override
    {
        m_pictures.rotateCachedThumbnails(id, path, quarterTurnsCW);
    }
    void clearFirstPassTally() override { m_pictures.clearFirstPassTally(); }
    QStringList takeFirstPassLines() override { return m_pictures.takeFirstPassLines(); }

private:
    ImageLibrary& m_library;
    CatalogPictures& m_pictures;
};

} // namespace vt
