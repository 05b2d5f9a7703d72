#pragma once

#include "embed/LabelEmbed.h"

#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace vt {

class FileCalls;

// Writing the annotations of several files with shared commands of one pooled
// ExifTool session: each probe runs once over every file that needs it, files
// with the same arguments are written by one command into one scratch folder,
// and their copies are read back by one command. ExifTool's start-up work per
// command, not the files' bytes, is most of a small file's time.
namespace EmbedCommands {

struct File {
    QList<LabelEmbed::FieldEdit> edits;
    QString path;
};

// What LabelEmbed::embed gave the file: its result, or the error it threw.
struct Outcome {
    std::optional<LabelEmbed::EmbedResult> result;
    std::exception_ptr error;
};

// Writes every file as LabelEmbed::embed writes one: each copy is checked and
// replaces its file by a rename on its own. A file that a shared command could
// not carry (an error or warning in it, a reply without the file) is written
// again alone, so its outcome is the one it would have had alone. A copy
// replaces no file once `calls` (when given) is abandoned.
QList<Outcome> embed(const QList<File>& files, const LabelEmbed::Seams& seams = {},
    const std::shared_ptr<const FileCalls>& calls = {});

// The parts of a reply to a "-j" command over several files, each file's own
// object as a reply of its own, by the file's name as the reply gives it.
QHash<QString, QString> repliesByFile(const QString& reply);

} // namespace EmbedCommands
} // namespace vt
