#pragma once

#include <QStringList>

#include <optional>

namespace vt {

struct IIMBlock;

// Rules for keyword lists read from files and typed by the user.
namespace KeywordRules {

// Each keyword trimmed of white space and line breaks, empty ones dropped; order
// and duplicates kept.
QStringList cleanRead(const QStringList& keywords);

// Typed text split at line breaks, each piece trimmed, empty ones dropped. Commas
// and semicolons belong to the keyword.
QStringList typedItems(const QString& text);

enum class Encoding { utf8, windows1252 };

// The IIM keywords with each one that looks cut at the 64-byte limit replaced by
// the longer item at the same place of `recovery` that begins with it.
QStringList recoverTruncated(const QStringList& iptc, const QStringList& recovery, Encoding encoding);

// A replacement for the keywords already read when the file's IIM block was
// changed after its digest was stored and its keywords were cut; none when
// nothing is to be changed.
std::optional<QStringList> reconciled(const QStringList& current, const std::optional<IIMBlock>& block);

} // namespace KeywordRules
} // namespace vt
