#pragma once

#include "metadata/ReadingPool.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace vt {

// The few values only ExifTool gives: the time zone Canon and Nikon cameras keep
// in their maker notes, GoPro video clocks, and the make and model of videos
// whose QuickTime data names no device. Reads block, never throw, and answer
// absent on any failure. They go through the shared reading pool unless a test
// hands them its own.
namespace MakerNoteZone {

// Camera makes (compared ignoring case, as contained text) worth asking about.
const QStringList& makers();
const QStringList& tags();
const QStringList& goProTags();
const QStringList& videoMakeTags();
const QStringList& defaultOptions();
const QStringList& videoMakeOptions();

// UTC offset text ("+09:00") of the file's maker notes.
std::optional<QString> read(const QString& filePath, ReadingPool& pool = ReadingPool::shared());
// The same from a temporary copy of the JPEG head the caller already holds.
std::optional<QString> read(
    const QString& filePath, const QByteArray& jpegHead, ReadingPool& pool = ReadingPool::shared());
// The offset of one answer line of a tags() read.
std::optional<QString> offset(const QString& line);

// A GoPro video's capture clock ("yyyy:MM:dd HH:mm:ss") and offset text.
std::optional<std::pair<QString, QString>> readGoPro(
    const QString& filePath, ReadingPool& pool = ReadingPool::shared());
// The answer line of a goProTags() read, turned into (clock, offset).
std::optional<std::pair<QString, QString>> goProValues(const QString& line);

struct MakeModel {
    std::optional<QString> make;
    std::optional<QString> model;
};
MakeModel readVideoMakeModel(const QString& filePath, ReadingPool& pool = ReadingPool::shared());
// The answer line of a videoMakeTags() read (empty when there was none).
MakeModel makeModel(const QString& line);

// Closes the shared pool (waiting at most 3 s for reads in progress).
void endSession();
// Ends the shared pool for good and removes its temporary copies; called once at quit.
void endOfRun();

} // namespace MakerNoteZone
} // namespace vt
