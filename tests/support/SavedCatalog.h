#pragma once

// A catalog package written by the catalog's own save, for tests that open
// one the way the application does.

#include "catalog/Catalog.h"
#include "library/ImageLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <exception>

namespace vt::test {

// Saves `items` as a new catalog at `package`, waits for the save to end and
// returns `package`. The catalog that wrote it is gone on return.
inline QString savedCatalog(const QString& package, const ImageLibrary::Items& items = {})
{
    Catalog catalog;
    if (!items.isEmpty())
        catalog.library().assets.set(items);
    bool done = false;
    std::exception_ptr failure;
    catalog.save(package, catalog.fileType(), Document::SaveOperation::saveAs, [&](std::exception_ptr error) {
        failure = error;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(failure);
    return package;
}

} // namespace vt::test
