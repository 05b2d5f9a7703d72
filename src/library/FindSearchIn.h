#pragma once

#include <array>

namespace vt {

// The find bar's "Search in" choice: which field group the words of a query
// search (find/FindSearchIns names the record keys of each).
enum class FindSearchIn {
    all,
    name,
    folder,
    title,
    description,
    keywords,
    people,
    location,
    creator,
    camera
};

} // namespace vt
