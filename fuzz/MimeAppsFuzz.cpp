// Reads any bytes as a mimeapps.list: every id is kept once per type and
// none is empty.
#include "help/OpenIn.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const vt::MimeApps apps = vt::OpenIn::parseMimeApps(bytes);
    for (const auto* group : { &apps.defaults, &apps.added, &apps.removed }) {
        for (auto it = group->cbegin(); it != group->cend(); ++it) {
            const QStringList& ids = it.value();
            if (QSet<QString>(ids.begin(), ids.end()).size() != ids.size())
                std::abort();
            for (const QString& id : ids) {
                if (id.isEmpty())
                    std::abort();
            }
        }
    }
    return 0;
}
