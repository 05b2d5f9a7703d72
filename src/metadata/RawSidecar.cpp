#include "metadata/RawSidecar.h"

#include "metadata/ContentType.h"
#include "metadata/MediaFormats.h"
#include "platform/FiniteNumber.h"
#include "platform/RegularFile.h"
#include "platform/XmpTree.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace vt::MediaFormats {

namespace {

struct FileRead {
    enum class Outcome { read, missing, tooLarge, failed };
    Outcome outcome = Outcome::failed;
    QByteArray bytes;
    timespec modified {}; // zero (the distant past) when unknown
};

// Reads a regular file whole, refusing one over the sidecar limit before loading it.
FileRead readWhole(const QString& path)
{
    FileRead result;
    RegularFile file = RegularFile::open(path);
    if (!file) {
        if (file.error() == ENOENT || file.error() == ENOTDIR)
            result.outcome = FileRead::Outcome::missing;
        return result;
    }
    result.modified = file.status().st_mtim;
    int error = 0;
    if (std::optional<QByteArray> bytes = file.readAll(sidecarSizeLimit, &error)) {
        result.bytes = std::move(*bytes);
        result.outcome = FileRead::Outcome::read;
    } else if (error == EFBIG) {
        result.outcome = FileRead::Outcome::tooLarge;
    }
    return result;
}

bool later(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

struct Candidate {
    QString name;
    QByteArray bytes;
    bool tooLarge = false;
    timespec modified {};
};

std::optional<QString> firstString(const XmpTree& tree, const char* path)
{
    const QStringList strings = flatten(tree.value(QString::fromLatin1(path)));
    if (strings.isEmpty())
        return std::nullopt;
    return strings.first();
}

QString trimmedOf(const QString& text, const QString& blanks)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blanks.contains(text[start]))
        ++start;
    while (end > start && blanks.contains(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

const QString spacesAndTabs = QStringLiteral(" \t");

// A decimal number that is the whole text, as a finite double.
std::optional<double> decimal(const QString& text)
{
    if (text.isEmpty() || text.trimmed().size() != text.size())
        return std::nullopt;
    return FiniteNumber::of(text);
}

} // namespace

bool SidecarValues::isEmpty() const
{
    return !keywords && !title && !caption && !rating && !label && !city && !stateProvince && !country
        && !subLocation && !latitude && !longitude;
}

SidecarRead readSidecar(const QString& rawPath)
{
    SidecarRead result;
    QString code = pathExtension(rawPath).toLower();
    if (code.isEmpty())
        code = ContentType::known(rawPath).value_or(QString());
    if (!rawExtensions().contains(code) || code == QLatin1String("dng"))
        return result;

    const QFileInfo raw(rawPath);
    const QString folder = raw.path();
    const QString fileName = lastPathComponent(rawPath);
    const QString extension = pathExtension(rawPath);
    const QString stem
        = extension.isEmpty() ? fileName : fileName.first(fileName.size() - extension.size() - 1);
    struct Base {
        QString name;
        bool relatedAllowed;
    };
    const Base bases[] = { { stem, true }, { fileName, false } };

    QList<Candidate> candidates;
    for (const Base& base : bases) {
        for (const char* sidecarExtension : { "xmp", "XMP" }) {
            const QString name = base.name + QLatin1Char('.') + QLatin1String(sidecarExtension);
            const QString path = folder + QLatin1Char('/') + name;
            const FileRead read = readWhole(path);
            if (read.outcome == FileRead::Outcome::missing)
                continue;
            if (read.outcome == FileRead::Outcome::read || read.outcome == FileRead::Outcome::tooLarge) {
                candidates.append(
                    { name, read.bytes, read.outcome == FileRead::Outcome::tooLarge, read.modified });
                break;
            }
            if (base.relatedAllowed) {
                if (std::optional<QByteArray> bytes = readRelated(path, rawPath)) {
                    struct stat info { };
                    Candidate candidate { name, *bytes, false, {} };
                    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
                        candidate.modified = info.st_mtim;
                    candidates.append(candidate);
                    break;
                }
            }
            result.unreadable.append(name);
            break;
        }
    }
    if (candidates.isEmpty())
        return result;

    const Candidate* chosen = &candidates.first();
    for (const Candidate& candidate : candidates)
        if (later(candidate.modified, chosen->modified))
            chosen = &candidate;
    result.name = chosen->name;
    if (!chosen->tooLarge)
        result.values = parseSidecar(chosen->bytes);
    if (!result.values)
        result.damaged.append(chosen->name);
    return result;
}

std::optional<SidecarValues> parseSidecar(const QByteArray& bytes)
{
    QByteArray packet = bytes;
    const QString text = QString::fromUtf8(bytes);
    // Only valid UTF-8 is cut down to the packet; anything else goes in as it is.
    if (text.toUtf8() == bytes) {
        const qsizetype start = text.indexOf(QLatin1String("<x:xmpmeta"));
        const qsizetype end = start < 0 ? -1 : text.indexOf(QLatin1String("</x:xmpmeta>"), start);
        if (end >= 0)
            packet = text.sliced(start, end + 12 - start).toUtf8();
    }
    const std::optional<XmpTree> tree = XmpTree::fromBytes(packet);
    if (!tree)
        return std::nullopt;

    SidecarValues values;
    QStringList keywords;
    for (const QString& keyword : flatten(tree->value(QStringLiteral("dc:subject")))) {
        const QString trimmed = trimmedOf(keyword, spacesAndTabs);
        if (!trimmed.isEmpty())
            keywords.append(trimmed);
    }
    if (!keywords.isEmpty())
        values.keywords = keywords;
    values.title = firstString(*tree, "dc:title");
    values.caption = firstString(*tree, "dc:description");
    if (const std::optional<QString> rating = firstString(*tree, "xmp:Rating")) {
        if (const std::optional<double> number = decimal(*rating)) {
            const double rounded = std::round(*number); // halves away from zero
            values.rating = rounded < 0 ? -1 : int(std::min(rounded, 5.0));
        }
    }
    values.label = firstString(*tree, "xmp:Label");
    values.city = firstString(*tree, "photoshop:City");
    values.stateProvince = firstString(*tree, "photoshop:State");
    values.country = firstString(*tree, "photoshop:Country");
    values.subLocation = firstString(*tree, "Iptc4xmpCore:Location");
    if (const std::optional<QString> latitudeText = firstString(*tree, "exif:GPSLatitude")) {
        if (const std::optional<double> latitude = xmpCoordinate(*latitudeText)) {
            if (const std::optional<QString> longitudeText = firstString(*tree, "exif:GPSLongitude")) {
                if (const std::optional<double> longitude = xmpCoordinate(*longitudeText)) {
                    values.latitude = latitude;
                    values.longitude = longitude;
                }
            }
        }
    }
    return values;
}

std::optional<QByteArray> readRelated(const QString& filePath, const QString& primaryPath)
{
    Q_UNUSED(primaryPath);
    FileRead read = readWhole(filePath);
    if (read.outcome != FileRead::Outcome::read)
        return std::nullopt;
    return std::move(read.bytes);
}

QStringList flatten(const std::optional<XmpValue>& value)
{
    if (!value)
        return {};
    switch (value->kind) {
    case XmpValue::Kind::text:
        return value->text.isEmpty() ? QStringList() : QStringList { value->text };
    case XmpValue::Kind::array: {
        QStringList result;
        for (const XmpValue& item : value->items)
            result.append(flatten(item));
        return result;
    }
    case XmpValue::Kind::structure:
        break;
    }
    return {};
}

std::optional<double> xmpCoordinate(const QString& text)
{
    const QString trimmed = trimmedOf(text, spacesAndTabs);
    if (const std::optional<double> degrees = decimal(trimmed))
        return degrees;
    if (trimmed.isEmpty())
        return std::nullopt;
    const QChar letter = trimmed.back().toUpper();
    if (letter != u'N' && letter != u'S' && letter != u'E' && letter != u'W')
        return std::nullopt;
    const QStringList pieces = trimmed.chopped(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QList<double> numbers;
    for (const QString& piece : pieces) {
        const std::optional<double> number = decimal(trimmedOf(piece, spacesAndTabs));
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    double value = numbers[0];
    if (numbers.size() > 1)
        value += numbers[1] / 60;
    if (numbers.size() > 2)
        value += numbers[2] / 3600;
    return (letter == u'S' || letter == u'W') ? -value : value;
}

std::optional<int> labelNumber(const QString& name)
{
    const QString trimmed = trimmedOf(name, QStringLiteral(" \t\n\r\u2028\u2029\u0085\u000B\u000C"));
    static const std::pair<const char*, int> names[]
        = { { "Gray", 9 }, { "Red", 1 }, { "Green", 2 }, { "Blue", 3 }, { "Brown", 4 }, { "Pink", 5 },
              { "Orange", 6 }, { "Yellow", 7 }, { "Cyan", 8 }, { "Grey", 9 } };
    for (const auto& [label, number] : names)
        if (trimmed.compare(QLatin1String(label), Qt::CaseInsensitive) == 0)
            return number;
    return std::nullopt;
}

} // namespace vt::MediaFormats
