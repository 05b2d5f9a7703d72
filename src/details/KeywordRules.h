#pragma once

#include <QStringList>

namespace vt {

// Rules for keyword lists read from files and typed by the user.
namespace KeywordRules {

// Each keyword trimmed of white space and line breaks, empty ones dropped; order
// and duplicates kept.
QStringList cleanRead(const QStringList& keywords);

} // namespace KeywordRules
} // namespace vt
