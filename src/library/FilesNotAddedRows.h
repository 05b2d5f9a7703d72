#pragma once

#include "metadata/AddPlan.h"

#include <QList>

namespace vt {

// The files the adds of a catalog could not take, with their reasons: those
// skipped and those left out.
struct FilesNotAddedRows {
    QList<MediaFormats::Skipped> files;
    QList<MediaFormats::Skipped> leftOut;
};

} // namespace vt
