// Reads any bytes as a crash report and as a hang report: the summaries are
// made without failing, and no e-mail address of the input survives the scrub.
#include "help/CrashReport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    vt::CrashReport::Names names;
    names.account = QStringLiteral("alice");
    names.host = QStringLiteral("workstation");
    const QString secret = QStringLiteral(" alice@example.org ");
    if (const auto crash
        = vt::CrashReport::crashText(text, QStringLiteral("PC"), QStringLiteral("Linux"), names)) {
        if (!crash->endsWith(QLatin1Char('\n')) || crash->contains(QStringLiteral("alice")))
            std::abort();
    }
    const QString hang
        = vt::CrashReport::hangText(text + secret, QStringLiteral("PC"), QStringLiteral("Linux"), names);
    if (hang.contains(QStringLiteral("alice@")) || !hang.startsWith(QStringLiteral("Vantorelle hang report")))
        std::abort();
    return 0;
}
