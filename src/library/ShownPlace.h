#pragma once

#include "platform/Coding.h"

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace vt {

// One Location Shown place of an item: a place the picture shows, as opposed to
// where it was taken.
struct ShownPlace {
    std::optional<QString> city;
    std::optional<QString> provinceState;
    std::optional<QString> countryName;
    std::optional<QString> countryCode;
    std::optional<QString> sublocation;
    // Position of the structure in the file's list this place was read from;
    // none for a place that did not come from the file.
    std::optional<qint64> origin;

    // One text part of a place: its member name in the file's structure, the
    // caption of its editor field, and the field that holds it.
    struct Part {
        const char* member;
        const char* label;
        std::optional<QString> ShownPlace::*key;
    };
    static const std::array<Part, 5>& parts();

    // No part holds text (a part of spaces counts as text; origin plays no part).
    bool isEmpty() const;

    // One line naming the places, smallest place first within each.
    static QString displayText(const QList<ShownPlace>& places);

    // Texts under canonical equivalence; origin included.
    bool operator==(const ShownPlace& other) const;

    PlistValue toPlist() const;
    static Decoded<ShownPlace> fromPlist(const PlistValue& stored);
};

// Covers all six fields, telling none from the empty text.
std::size_t qHash(const ShownPlace& place, std::size_t seed = 0);

} // namespace vt
