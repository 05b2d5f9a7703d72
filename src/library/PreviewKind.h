#pragma once

namespace vt {

// What the status bar says the picture maker is doing.
enum class PreviewKind { loading = 0, enlarging = 1, creating = 2 };

} // namespace vt
