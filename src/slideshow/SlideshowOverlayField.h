#pragma once

#include <QList>
#include <QString>

namespace vt {

// The metadata fields a slideshow tile can show, one bit each, stored as their
// raw integer. `ordered` is the display order, also that of the settings.
struct SlideshowOverlayField {
    int rawValue = 0;

    static constexpr int filename = 1;
    static constexpr int title = 2;
    static constexpr int description = 4;
    static constexpr int captureDate = 8;
    static constexpr int rating = 16;
    static constexpr int people = 32;
    static constexpr int sourceDevice = 64;
    static constexpr int mediaInfo = 128;
    static constexpr int photoInfo = 256;
    static constexpr int gpsInfo = 512;
    static constexpr int location = 1024;
    // Filename, title and description.
    static constexpr int defaultFields = 7;

    struct Row {
        int field;
        QString label;
        bool wrap; // the line may take several lines
    };
    static const QList<Row>& ordered();

    bool contains(int field) const { return (rawValue & field) == field; }
    SlideshowOverlayField inserting(int field) const { return { rawValue | field }; }
    SlideshowOverlayField removing(int field) const { return { rawValue & ~field }; }
    bool operator==(const SlideshowOverlayField&) const = default;
};

} // namespace vt
