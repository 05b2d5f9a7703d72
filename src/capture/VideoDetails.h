#pragma once

#include <QString>

#include <optional>

namespace vt {

// What the reading of a movie's own tracks and atoms can add to its record.
struct VideoDetails {
    struct Found {
        std::optional<QString> make;
        std::optional<QString> model;
        std::optional<QString> software;
        std::optional<QString> lens;
        std::optional<QString> firmware;
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::optional<double> altitude;
    };
};

} // namespace vt
