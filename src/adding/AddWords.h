#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace vt {

// The sentences about long work, so that every caller says the same thing the
// same way. Counts are grouped for the user's locale unless said.
namespace AddWords {

// The notice after an add or a load.
QString result(qint64 added, qint64 alreadyIn, qint64 relocated, bool finishing);
// After the user stopped an add with everything in place.
QString stopped(qint64 added);
// After the user stopped an add that left work undone.
QString stopped(qint64 added, qint64 previews, qint64 details, qint64 sharpen, qint64 items);

} // namespace AddWords

namespace StopWords {

QString detailsNotRead(qint64 notRead, qint64 selected);

} // namespace StopWords

// Writing into files whose drive stopped responding.
namespace EmbedStall {

// The failure message of a file left unwritten: this code and the drive's name.
inline constexpr char code[] = "drive-stopped-responding:";

// "a", "a and b", "a, b and c".
QString listed(const QStringList& texts);
// Counts of files are written plain.
QString message(const QStringList& files, const QStringList& drives);

struct Summary {
    QString message;
    QStringList files;
};
// None when no failure carries the code.
std::optional<Summary> summary(const QList<std::pair<QString, QString>>& failures);

struct Drive {
    QString root;
    QString name;
};
Drive drive(const QString& path, const QString& startupName);

} // namespace EmbedStall
} // namespace vt
