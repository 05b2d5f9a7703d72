#pragma once

namespace vt {

// Where a running show is displayed: inside the content area, filling the
// catalog window, or the catalog window in full screen. In this order.
enum class SlideshowScope { pane, window, fullScreen };

} // namespace vt
