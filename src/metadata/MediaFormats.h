#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vt {

// The one table of supported media formats: which extensions are photos, RAW
// photos, videos, audio, documents, design files and 3D models, which can take
// embedded annotations, and the add groups that the "File Types" settings switch.
// Every extension is lower case without the leading point. The sets are built on
// first use and never change afterwards; everything here may be called from any
// thread.
namespace MediaFormats {

using Extensions = QSet<QString>;

const Extensions& knownRawExtensions();
const Extensions& neverRaw();
// knownRawExtensions plus the RAW extensions of the system's type database.
const Extensions& rawExtensions();
const Extensions& otherStillExtensions();
const Extensions& imageExtensions();
// Containers the system may fail to decode; their first frame is tried when read.
const Extensions& checkedVideoExtensions();
const Extensions& videoExtensions();
const Extensions& documentExtensions();
const Extensions& designExtensions();
const Extensions& audioExtensions();
const Extensions& modelExtensions();
const Extensions& quickLookPictureExtensions();
const Extensions& embeddableExtensions();

// User-facing type names of 3D-model files, by extension.
const QHash<QString, QString>& modelTypeNames();

// One switch of the "File Types" settings, in the order of allAddGroups().
enum class AddGroup { photos, videos, audio, documents, design, models };

const QList<AddGroup>& allAddGroups();
QString rawValue(AddGroup group);
std::optional<AddGroup> addGroup(const QString& rawValue);
const Extensions& extensions(AddGroup group);
// Whether adding takes the group when the user never switched it.
bool isOnByDefault(AddGroup group);

// The last path component, trailing slashes ignored ("/a/b.pages/" gives "b.pages").
QString lastPathComponent(const QString& filePath);

// The last path component's extension as written: the text after its last point,
// empty when there is none or the name starts with its only point (".profile").
QString pathExtension(const QString& filePath);

// The lower-cased path extension; for a file without one, the content-type code
// remembered for its path; else empty.
QString ext(const QString& filePath);

// The add group whose set holds ext(filePath), tried in the order of allAddGroups().
std::optional<AddGroup> group(const QString& filePath);

// Whether adding accepts the file, given the allowed extensions (normally
// AddingPrefs::addableExtensions()). A file without an extension is sniffed, not
// remembered; system files are refused unread.
bool addable(const QString& filePath, const Extensions& allowed);

} // namespace MediaFormats
} // namespace vt
