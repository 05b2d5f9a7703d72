// Reads arbitrary mount-table text and drive-label link names; whatever is
// accepted must be a mount with a mount path and a type.
#include "filestate/VolumeNames.h"
#include "filestate/VolumeTable.h"
#include "platform/MountTable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const vt::MountTable table = vt::MountTable::fromText(bytes);
    for (const vt::MountTable::Entry& entry : table.entries())
        if (!entry.mountPoint.startsWith(QLatin1Char('/')) || entry.fsType.isEmpty())
            std::abort();
    const vt::VolumeTable volumes = vt::VolumeTable::from(table, {});
    for (const vt::VolumeTable::Volume& volume : volumes.volumes)
        if (!volume.reachable || volume.path.isEmpty())
            std::abort();
    (void)vt::VolumeNames::labelText(QString::fromUtf8(bytes));
    return 0;
}
