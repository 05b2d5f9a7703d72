// Reads an application's desktop entry and builds the commands that open two
// files with it: every launch must hand the program a file whole, or quoted
// for the shell inside a script.
#include "platform/DesktopExec.h"
#include "help/OpenIn.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<vt::DesktopEntry> entry = vt::OpenIn::parseEntry(bytes);
    if (!entry)
        return 0;
    const QStringList files { QStringLiteral("/p/a b\"c.jpg"), QStringLiteral("/p/%f $HOME.jpg") };
    for (const QStringList& launch : vt::OpenIn::commandsFor(*entry, files)) {
        bool found = false;
        for (const QString& file : files) {
            const QString quoted = vt::DesktopExec::shellQuoted(file);
            for (const QString& argument : launch) {
                if (argument == file || argument.contains(quoted))
                    found = true;
            }
        }
        if (!found)
            std::abort();
    }
    return 0;
}
