#pragma once

#include <QString>

#include <optional>

namespace vt {

// Where the Perl interpreter that runs ExifTool is.
namespace BundledPerl {

// The executable named by VT_PERL when that is set (absent when it is not an
// executable file); otherwise the system's /usr/bin/perl when executable.
std::optional<QString> url();

} // namespace BundledPerl
} // namespace vt
