// Reads any bytes as a crash report and as a hang report: the summaries are
// made without failing, no e-mail address of the input survives the scrub,
// and no slash is left beside a name, absolute or relative.
#include "help/CrashReport.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool isNameChar(QChar c)
{
    return !c.isSpace() && !QStringLiteral("\"'()<>,;:=/\u2039\u203A").contains(c);
}

// True when a slash still stands beside a name, other than in the system's own "GNU/Linux".
bool pathLeft(const QString& text)
{
    for (qsizetype i = text.indexOf(QLatin1Char('/')); i >= 0; i = text.indexOf(QLatin1Char('/'), i + 1)) {
        // Also what is left of it when a later step took a file name after it.
        if (QStringView(text).mid(i - 3, 4) == QLatin1String("GNU/")
            || QStringView(text).mid(i, 6) == QLatin1String("/Linux"))
            continue;
        if ((i > 0 && isNameChar(text[i - 1])) || (i + 1 < text.size() && isNameChar(text[i + 1])))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    vt::CrashReport::Names names;
    names.account = QStringLiteral("alice");
    names.host = QStringLiteral("workstation");
    const QString secret = QStringLiteral(" alice@example.org ");
    if (const auto crash
        = vt::CrashReport::crashText(text, QStringLiteral("PC"), QStringLiteral("Linux"), names)) {
        if (!crash->endsWith(QLatin1Char('\n')) || crash->contains(QStringLiteral("alice"))
            || pathLeft(*crash))
            std::abort();
    }
    const QString hang
        = vt::CrashReport::hangText(text + secret, QStringLiteral("PC"), QStringLiteral("Linux"), names);
    if (hang.contains(QStringLiteral("alice@")) || !hang.startsWith(QStringLiteral("Vantorelle hang report"))
        || pathLeft(hang))
        std::abort();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (pathLeft(vt::CrashReport::scrub(line, names)))
            std::abort();
    }
    return 0;
}
