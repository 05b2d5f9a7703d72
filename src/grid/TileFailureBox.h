#pragma once

#include <QString>

namespace vt {

// What a tile shows in place of a picture that could not be made: a file of
// a kind that plays or opens elsewhere (audio, video, documents, designs, 3D
// models) shows its kind's symbol and type name, as a file that works; any
// other file the warning symbol and the words that it cannot be shown. Free
// functions, any thread.
namespace TileFailureBox {

struct Face {
    QString symbol; // a system symbol name
    QString words;
    bool operator==(const Face&) const = default;
};

Face of(const QString& filePath);

} // namespace TileFailureBox
} // namespace vt
