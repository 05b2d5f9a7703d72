#pragma once

#include "library/MetaField.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vt {

// The rules of the "Vocabulary" tab that need no widgets: its fields, the
// filter of the list and what a finished edit asks of the store.
namespace VocabularyList {

struct FieldChoice {
    QString title;
    MetaField field;
};

// "People", "Keywords", "Creator", "Categories", "Scenes", "Subject Codes".
const QList<FieldChoice>& fields();

// The entries that contain the filter (trimmed of spaces and tabs), ignoring
// case, in their order; all of them for a blank filter.
QStringList filtered(const QStringList& entries, const QString& filter);

// The new spelling an edit asks for: the draft trimmed of white space and line
// ends, none when that is empty or exactly the entry.
std::optional<QString> renameTo(const QString& draft, const QString& entry);

} // namespace VocabularyList
} // namespace vt
