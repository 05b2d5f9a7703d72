#pragma once

#include <Qt>

class QWidget;

namespace vt {

class ImageLibrary;

// The end of a drag of files out of a catalog window: a moment later (the
// drop target has had time to take the files) the window comes back to the
// front and the library's drag-out session is told how the drag ended.
namespace DragOutEnd {

inline constexpr int kDelayMilliseconds = 400;

void after(ImageLibrary& library, QWidget* window, int session, Qt::DropAction done);

} // namespace DragOutEnd
} // namespace vt
