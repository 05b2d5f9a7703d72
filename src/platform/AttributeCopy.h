#pragma once

namespace vt {

// The extended attributes of one open file put onto another, as a move keeps
// them: every attribute the caller may list on the source, the user's own
// (user.*), the file's access lists (system.posix_acl_*) and security ones.
// What the target cannot take (a file system without attributes, or a
// namespace the caller may not write) is left out without a word; any other
// refusal is logged. None of them stops the copy. Blocking; any thread.
namespace AttributeCopy {

void copy(int from, int to);

} // namespace AttributeCopy
} // namespace vt
