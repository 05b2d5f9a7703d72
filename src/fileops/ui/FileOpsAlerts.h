#pragma once

#include "fileops/FilePrompts.h"

namespace vt {

// The file operations' questions as the desktop's modal alerts, over the
// active window. Main thread.
class FileOpsAlerts : public FilePrompts {
public:
    Answer ask(const Alert& alert) override;
};

} // namespace vt
