#pragma once

#include "library/FindSearchIn.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace vt {

// The "Search in" choices: raw values, menu titles and the record keys a word
// without a field name searches.
namespace FindSearchIns {

inline constexpr std::array<FindSearchIn, 10> allCases { FindSearchIn::all, FindSearchIn::name,
    FindSearchIn::folder, FindSearchIn::title, FindSearchIn::description, FindSearchIn::keywords,
    FindSearchIn::people, FindSearchIn::location, FindSearchIn::creator, FindSearchIn::camera };

QString rawValue(FindSearchIn choice);
QString menuTitle(FindSearchIn choice);
// Record text keys, by number (FindRecord).
const QList<int>& keys(FindSearchIn choice);

} // namespace FindSearchIns
} // namespace vt
