#pragma once

#include "embed/LabelEmbed.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace vt::test {

// One edit of a field, to its tag.
inline LabelEmbed::FieldEdit fieldEdit(MetaField field, MetaFieldWriter::Value value)
{
    return LabelEmbed::FieldEdit { field, MetaFieldWriter::tagOf(field), std::move(value) };
}

// Whether the tools that write and make the files are missing.
inline bool writingToolsMissing()
{
    return findTool(QStringLiteral("exiftool")).isEmpty() || findTool(QStringLiteral("convert")).isEmpty();
}

// Runs a packaged tool; its standard output, empty when it failed.
inline QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// A small picture made by ImageMagick; false when it could not be made.
inline bool makePicture(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("convert"),
        { QStringLiteral("-size"), QStringLiteral("32x24"), QStringLiteral("gradient:red-blue"), path });
    return process.waitForFinished(60000) && process.exitCode() == 0 && QFile::exists(path);
}

// The file's tags as an independent ExifTool run reads them (numbers as numbers,
// structures as structures), with the application's own namespace known.
inline QJsonObject readTags(const QString& path)
{
    const QString config = QStringLiteral(VT_SOURCE_DIR "/resources/ExifTool/Vantorelle.config");
    const QByteArray out = runTool(QStringLiteral("exiftool"),
        { QStringLiteral("-config"), config, QStringLiteral("-j"), QStringLiteral("-G1"),
            QStringLiteral("-n"), QStringLiteral("-struct"), path });
    const QJsonDocument document = QJsonDocument::fromJson(out);
    if (!document.isArray() || document.array().isEmpty())
        return {};
    return document.array().first().toObject();
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vt::test
