#pragma once

#include "previews/ThumbnailService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace vt::test {

// The process's picture maker replaced for one test and given back at its end.
// Workers read the maker without a lock, so it changes only while no picture
// is being made; a later test of the process gets the real pictures again.
class ReplacedMaker {
public:
    explicit ReplacedMaker(ThumbnailService::Maker maker)
    {
        EXPECT_TRUE(idle());
        m_previous = std::exchange(ThumbnailService::shared().maker, std::move(maker));
    }
    ~ReplacedMaker()
    {
        EXPECT_TRUE(idle());
        ThumbnailService::shared().maker = std::move(m_previous);
    }
    ReplacedMaker(const ReplacedMaker&) = delete;
    ReplacedMaker& operator=(const ReplacedMaker&) = delete;

private:
    static bool idle()
    {
        return waitUntil([] {
            const ThumbnailService& service = ThumbnailService::shared();
            return service.active() == 0 && service.waiting() == 0;
        });
    }
    ThumbnailService::Maker m_previous;
};

} // namespace vt::test
