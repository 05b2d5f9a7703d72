#include "help/CrashReport.h"

#include "help/AppInfo.h"
#include "help/PathScrub.h"
#include "metadata/MediaFormats.h"
#include "platform/TextTrim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <pwd.h>
#include <unistd.h>

namespace vt::CrashReport {
namespace {

constexpr int kMaxFrames = 40;
constexpr int kMaxHangLines = 40;
constexpr qint64 kHeadBytes = 4096;

// A value as text: a non-empty string, or a number.
std::optional<QString> str(const QJsonValue& v)
{
    if (v.isString() && !v.toString().isEmpty())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d);
    }
    return std::nullopt;
}

std::optional<qint64> integer(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (std::floor(d) != d || std::abs(d) > 1e15)
        return std::nullopt;
    return qint64(d);
}

std::optional<QJsonObject> object(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

QStringList frameLines(const QJsonArray& frames, const QJsonArray& images)
{
    QStringList lines;
    for (qsizetype i = 0; i < frames.size() && i < kMaxFrames; ++i) {
        const QJsonObject f = frames[i].toObject();
        QString image = QStringLiteral("???");
        if (const auto index = integer(f.value(QStringLiteral("imageIndex")));
            index && *index >= 0 && *index < images.size()) {
            if (const auto n = str(images[*index].toObject().value(QStringLiteral("name"))))
                image = *n;
        }
        QString location;
        if (const auto symbol = str(f.value(QStringLiteral("symbol")))) {
            location = *symbol;
            if (const auto at = str(f.value(QStringLiteral("symbolLocation"))))
                location += QStringLiteral(" + ") + *at;
        } else {
            location = QStringLiteral("+ ")
                + str(f.value(QStringLiteral("imageOffset"))).value_or(QStringLiteral("?"));
        }
        lines.append(QString::asprintf("  %2d  ", int(i)) + image + QStringLiteral("  ") + location);
    }
    return lines;
}

QString joined(const QStringList& lines, const Names& names)
{
    QString out;
    for (const QString& line : lines)
        out += scrub(line, names) + QLatin1Char('\n');
    return out;
}

QString extensionAlternation()
{
    // The kinds every summary must hide, and every kind the catalog takes in.
    QSet<QString> all { QStringLiteral("jpe?g"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("png"), QStringLiteral("tiff?"), QStringLiteral("gif"), QStringLiteral("webp"),
        QStringLiteral("avif"), QStringLiteral("jxl"), QStringLiteral("psd"), QStringLiteral("dng"),
        QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("nef"), QStringLiteral("arw"),
        QStringLiteral("raf"), QStringLiteral("orf"), QStringLiteral("rw2"), QStringLiteral("pef"),
        QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("avi"),
        QStringLiteral("mts"), QStringLiteral("mkv"), QStringLiteral("mp3"), QStringLiteral("m4a"),
        QStringLiteral("wav"), QStringLiteral("aiff?"), QStringLiteral("flac"), QStringLiteral("pdf"),
        QStringLiteral("xmp"), QStringLiteral("vantorelle"), QStringLiteral("txt"), QStringLiteral("docx?"),
        QStringLiteral("xlsx?"), QStringLiteral("usdz"), QStringLiteral("obj"), QStringLiteral("stl"),
        QStringLiteral("ply") };
    for (MediaFormats::AddGroup group : MediaFormats::allAddGroups()) {
        for (const QString& ext : MediaFormats::extensions(group))
            all.insert(QRegularExpression::escape(ext));
    }
    QStringList list(all.begin(), all.end());
    // Longer first, so that "tiff" is not cut to "tif".
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    return list.join(QLatin1Char('|'));
}

const QRegularExpression& filePattern()
{
    // A match begins where the last one ended or at the first word of a run
    // of words, never inside one: the same matches as from every position,
    // found in time linear in the line rather than quadratic.
    static const QString word = QStringLiteral("[^\\s\"'/(),:;\u2039\u203A]");
    static const QRegularExpression pattern(QStringLiteral("(?:\\G|(?<!") + word + QStringLiteral(")(?<!")
            + word + QStringLiteral(" ))(?:") + word + QStringLiteral("+ )*") + word
            + QStringLiteral("+\\.(?i:") + extensionAlternation() + QStringLiteral(")\\b"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

QStringList folders()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return { state + QStringLiteral("/Vantorelle/Reports") };
}

std::optional<Kind> kind(const QString& path, const QString& appName)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("hang"))
        return Kind::hang;
    if (ext != QLatin1String("ips"))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(kHeadBytes);
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(head);
    if (decode.hasError())
        text.clear();
    const QStringList pieces = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const auto header = object(pieces.first().toUtf8());
    if (!header)
        return std::nullopt;
    if (header->value(QStringLiteral("bug_type")) != QJsonValue(QStringLiteral("309")))
        return std::nullopt;
    QJsonValue name = header->value(QStringLiteral("app_name"));
    if (!name.isString())
        name = header->value(QStringLiteral("name"));
    if (name.isString() && name.toString() == appName)
        return Kind::crash;
    return std::nullopt;
}

std::optional<Found> newest(
    const QStringList& folders, const QDateTime& since, const QSet<QString>& skipping, const QString& appName)
{
    std::optional<Found> best;
    for (const QString& folder : folders) {
        const QFileInfoList entries
            = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            if (!name.startsWith(appName + QLatin1Char('-')) && !name.startsWith(appName + QLatin1Char('_')))
                continue;
            if (skipping.contains(name) || !entry.isFile() || entry.isSymLink())
                continue;
            const QDateTime date = entry.lastModified();
            if (!date.isValid() || !(date > since))
                continue;
            const std::optional<Kind> k = kind(entry.filePath(), appName);
            if (!k)
                continue;
            if (!best || date > best->date)
                best = Found { entry.filePath(), *k, date };
        }
    }
    return best;
}

std::optional<QString> crashText(
    const QString& text, const QString& thisModel, const QString& thisSystem, const Names& names)
{
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    if (cut < 0)
        return std::nullopt;
    const auto header = object(text.left(cut).toUtf8());
    const auto body = object(text.mid(cut + 1).toUtf8());
    if (!header || !body)
        return std::nullopt;
    const QString unknown = QStringLiteral("?");
    QStringList lines { QStringLiteral("Vantorelle crash report"),
        QStringLiteral("Vantorelle: ") + str(header->value(QStringLiteral("app_version"))).value_or(unknown)
            + QStringLiteral(" (") + str(header->value(QStringLiteral("build_version"))).value_or(unknown)
            + QLatin1Char(')') };
    QString system = thisSystem;
    if (const QJsonValue os = body->value(QStringLiteral("osVersion")); os.isObject()) {
        system = str(os[QStringLiteral("train")]).value_or(QStringLiteral("Linux")) + QStringLiteral(" (")
            + str(os[QStringLiteral("build")]).value_or(unknown) + QLatin1Char(')');
    } else if (const auto v = str(header->value(QStringLiteral("os_version")))) {
        system = *v;
    }
    lines.append(QStringLiteral("System: ") + system);
    lines.append(
        QStringLiteral("Computer: ") + str(body->value(QStringLiteral("modelCode"))).value_or(thisModel));
    if (const auto when = str(header->value(QStringLiteral("timestamp"))))
        lines.append(QStringLiteral("When: ") + when->left(16));
    if (const QJsonValue e = body->value(QStringLiteral("exception")); e.isObject()) {
        QStringList parts;
        if (const auto v = str(e[QStringLiteral("type")]))
            parts.append(*v);
        if (const auto v = str(e[QStringLiteral("signal")]))
            parts.append(QLatin1Char('(') + *v + QLatin1Char(')'));
        if (const auto v = str(e[QStringLiteral("subtype")]))
            parts.append(*v);
        if (const auto v = str(e[QStringLiteral("codes")]))
            parts.append(*v);
        lines.append(QStringLiteral("Exception: ") + parts.join(QLatin1Char(' ')));
    }
    if (const QJsonValue t = body->value(QStringLiteral("termination")); t.isObject()) {
        QStringList parts;
        if (const auto v = str(t[QStringLiteral("namespace")]))
            parts.append(*v);
        if (const auto v = str(t[QStringLiteral("code")]))
            parts.append(QStringLiteral("code ") + *v);
        if (const auto v = str(t[QStringLiteral("indicator")]))
            parts.append(*v);
        lines.append(QStringLiteral("Termination: ") + parts.join(QStringLiteral(", ")));
    }
    if (const QJsonValue asi = body->value(QStringLiteral("asi")); asi.isObject()) {
        const QJsonObject notes = asi.toObject();
        QStringList keys = notes.keys();
        std::stable_sort(keys.begin(), keys.end());
        for (const QString& key : keys) {
            const QJsonValue value = notes.value(key);
            const QJsonArray list = value.isArray() ? value.toArray() : QJsonArray { value };
            for (const QJsonValue& element : list) {
                if (const auto v = str(element))
                    lines.append(QStringLiteral("Note: ") + *v);
            }
        }
    }
    const QJsonArray images = body->value(QStringLiteral("usedImages")).toArray();
    if (const QJsonValue last = body->value(QStringLiteral("lastExceptionBacktrace"));
        last.isArray() && !last.toArray().isEmpty()) {
        bool objects = true;
        for (const QJsonValue& f : last.toArray())
            objects = objects && f.isObject();
        if (objects) {
            lines.append(QStringLiteral("Last exception backtrace:"));
            lines += frameLines(last.toArray(), images);
        }
    }
    const QJsonArray threads = body->value(QStringLiteral("threads")).toArray();
    qint64 crashed = 0;
    if (const auto index = integer(body->value(QStringLiteral("faultingThread")))) {
        crashed = *index;
    } else {
        for (qsizetype i = 0; i < threads.size(); ++i) {
            if (threads[i].toObject().value(QStringLiteral("triggered")).toBool()) {
                crashed = i;
                break;
            }
        }
    }
    if (crashed >= 0 && crashed < threads.size()) {
        const QJsonObject thread = threads[crashed].toObject();
        QString queue;
        if (const auto q = str(thread.value(QStringLiteral("queue"))))
            queue = QStringLiteral(" (queue ") + *q + QLatin1Char(')');
        lines.append(QStringLiteral("Crashed thread ") + QString::number(crashed) + queue + QLatin1Char(':'));
        lines += frameLines(thread.value(QStringLiteral("frames")).toArray(), images);
    }
    return joined(lines, names);
}

std::optional<QString> crashText(const QString& text, const QString& thisModel, const QString& thisSystem)
{
    return crashText(text, thisModel, thisSystem, systemNames());
}

QString hangText(const QString& text, const QString& thisModel, const QString& thisSystem, const Names& names)
{
    const QStringList all = text.split(QLatin1Char('\n'));
    auto field = [&all](const QString& name) -> std::optional<QString> {
        const QString prefix = name + QLatin1Char(':');
        for (const QString& line : all) {
            if (line.startsWith(prefix))
                return TextTrim::spacesAndTabs(line.mid(prefix.size()));
        }
        return std::nullopt;
    };
    QStringList lines { QStringLiteral("Vantorelle hang report (it stopped responding and was force-quit)"),
        QStringLiteral("Vantorelle: ") + field(QStringLiteral("Version")).value_or(QStringLiteral("?")),
        QStringLiteral("System: ") + field(QStringLiteral("OS Version")).value_or(thisSystem),
        QStringLiteral("Computer: ") + field(QStringLiteral("Hardware model")).value_or(thisModel) };
    if (const auto when = field(QStringLiteral("Date/Time")))
        lines.append(QStringLiteral("When: ") + when->left(16));
    if (const auto duration = field(QStringLiteral("Duration")))
        lines.append(QStringLiteral("Duration: ") + *duration);
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!all[i].contains(QStringLiteral("Thread ")) || !all[i].contains(QStringLiteral("main-thread")))
            continue;
        lines.append(QStringLiteral("Main thread:"));
        static const QRegularExpression address(QStringLiteral("\\s*\\[0x[0-9a-fA-F]+\\]"));
        for (qsizetype j = i + 1; j < all.size() && j <= i + kMaxHangLines; ++j) {
            QString line = TextTrim::spacesAndTabs(all[j]);
            if (line.isEmpty())
                break;
            line.remove(address);
            lines.append(QStringLiteral("  ") + line);
        }
        break;
    }
    return joined(lines, names);
}

QString hangText(const QString& text, const QString& thisModel, const QString& thisSystem)
{
    return hangText(text, thisModel, thisSystem, systemNames());
}

namespace {

QString firmwareText(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(256)).remove(QChar(0)).trimmed();
}

// The processor's name as the kernel gives it ("model name" on x86, "Model"
// or "cpu model" elsewhere).
QString processorName()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList names { QStringLiteral("model name"), QStringLiteral("Model"),
        QStringLiteral("cpu model") };
    for (const QString& line : QString::fromUtf8(f.read(1 << 16)).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && names.contains(line.left(colon).trimmed()))
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

QString machineModel()
{
    const QString product = firmwareText("/sys/class/dmi/id/product_name");
    if (!product.isEmpty()) {
        const QString vendor = firmwareText("/sys/class/dmi/id/sys_vendor");
        return vendor.isEmpty() || product.startsWith(vendor) ? product : vendor + QLatin1Char(' ') + product;
    }
    if (const QString board = firmwareText("/sys/firmware/devicetree/base/model"); !board.isEmpty())
        return board;
    // Virtual machines and containers often have no firmware tables: the
    // architecture and processor still tell what ran the program.
    const QString processor = processorName();
    const QString architecture = QSysInfo::currentCpuArchitecture();
    return processor.isEmpty() ? architecture : architecture + QStringLiteral(", ") + processor;
}

QString systemVersion()
{
    return QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
}

Names systemNames()
{
    Names names;
    if (const passwd* pw = getpwuid(getuid())) {
        names.account = QString::fromLocal8Bit(pw->pw_name);
        names.fullName = QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        names.host = QString::fromLocal8Bit(host).remove(QStringLiteral(".local"));
    return names;
}

QString scrub(const QString& line, const Names& names)
{
    static const QString pathMark = QStringLiteral("\u2039path\u203A");
    QString s = line;
    s = PathScrub::replacePaths(s, pathMark);
    // A tilde anywhere, also in a symbol name: a home folder may follow.
    static const QRegularExpression home(QStringLiteral("~(/[^\"'()<>,;\\n]*)?"));
    s.replace(home, pathMark);
    static const QRegularExpression fileURL(QStringLiteral("file://\\S*"));
    s.replace(fileURL, pathMark);
    // Begins where the last match ended or at the start of a run, as the file pattern does.
    static const QRegularExpression email(
        QStringLiteral("(?:\\G|(?<![A-Za-z0-9._%+-]))[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"));
    s.replace(email, QStringLiteral("\u2039email\u203A"));
    s.replace(filePattern(), QStringLiteral("\u2039file\u203A"));
    for (const QString& name : { names.account, names.fullName, names.host }) {
        if (name.size() < 3 || QStringLiteral("vantorelle").contains(name.toLower()))
            continue;
        s.replace(name, QStringLiteral("\u2039name\u203A"), Qt::CaseInsensitive);
    }
    return s;
}

QString scrub(const QString& line)
{
    return scrub(line, systemNames());
}

QString subject(Kind kind)
{
    const QString version = AppInfo::version().isEmpty() ? QStringLiteral("?") : AppInfo::version();
    const QString build = AppInfo::build().isEmpty() ? QStringLiteral("?") : AppInfo::build();
    return QStringLiteral("Vantorelle ")
        + (kind == Kind::crash ? QStringLiteral("crash") : QStringLiteral("hang"))
        + QStringLiteral(" report (") + version + QStringLiteral(" (") + build + QStringLiteral("))");
}

} // namespace vt::CrashReport
