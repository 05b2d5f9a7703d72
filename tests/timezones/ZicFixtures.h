#pragma once

// TZif fixtures compiled by zic (Debian's libc-bin) from small zone sources.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace vt::test {

inline QString zicPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("zic"),
        { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"),
            QStringLiteral("/bin") });
}

// Compiles zone source text into `folder` (one file per zone, in subfolders).
// `options` go to zic before the source, e.g. {"-b", "slim"}.
inline bool compileZones(const QString& folder, const QByteArray& source, const QStringList& options = {})
{
    const QString zic = zicPath();
    if (zic.isEmpty()) {
        ADD_FAILURE() << "zic is missing (Debian package libc-bin)";
        return false;
    }
    QTemporaryDir sourceFolder;
    const QString sourceFile = sourceFolder.filePath(QStringLiteral("zones.zi"));
    QFile out(sourceFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size())
        return false;
    out.close();
    QProcess process;
    process.start(zic, QStringList { QStringLiteral("-d"), folder } + options + QStringList { sourceFile });
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        ADD_FAILURE() << "zic failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Compiles the source and returns the bytes of one zone's file (empty on failure).
inline QByteArray compileZone(const QByteArray& source, const QString& zone, const QStringList& options = {})
{
    QTemporaryDir folder;
    if (!compileZones(folder.path(), source, options))
        return {};
    QFile file(folder.filePath(zone));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "zic wrote no file for " << zone.toStdString();
        return {};
    }
    return file.readAll();
}

// Positions of the parts of a TZif file, for tests that damage one field.
struct TzifLayout {
    qsizetype header = 0; // the header whose data block is used
    qsizetype block = 0;
    qsizetype timeWidth = 4;
    std::uint32_t isut = 0, isstd = 0, leap = 0, time = 0, type = 0, chars = 0;

    qsizetype times() const { return block; }
    qsizetype indices() const { return block + time * timeWidth; }
    qsizetype records() const { return indices() + time; }
    qsizetype characters() const { return records() + type * 6; }
    qsizetype end() const { return characters() + chars + leap * (timeWidth + 4) + isstd + isut; }
};

inline std::uint32_t readU32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + at;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline void writeU32(QByteArray& data, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char((value >> (24 - 8 * i)) & 0xff);
}

inline TzifLayout layoutAt(const QByteArray& data, qsizetype header, qsizetype timeWidth)
{
    TzifLayout l;
    l.header = header;
    l.block = header + 44;
    l.timeWidth = timeWidth;
    l.isut = readU32(data, header + 20);
    l.isstd = readU32(data, header + 24);
    l.leap = readU32(data, header + 28);
    l.time = readU32(data, header + 32);
    l.type = readU32(data, header + 36);
    l.chars = readU32(data, header + 40);
    return l;
}

// The layout of the block a reader uses: the second one of a version 2+ file.
inline TzifLayout layoutOf(const QByteArray& data)
{
    const TzifLayout first = layoutAt(data, 0, 4);
    if (static_cast<unsigned char>(data[4]) < '2')
        return first;
    return layoutAt(data, first.end(), 8);
}

// The version 1 part of a file, with the given version byte.
inline QByteArray versionOneOf(const QByteArray& data, char version)
{
    QByteArray v1 = data.left(layoutAt(data, 0, 4).end());
    v1[4] = version;
    return v1;
}

} // namespace vt::test
