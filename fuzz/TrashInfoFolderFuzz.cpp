// Reads arbitrary ".trashinfo" text for the folder an item left; whatever is
// accepted must write back as the line it was read from.
#include "platform/FreedesktopTrash.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<vt::FolderIdentity> folder = vt::FreedesktopTrash::recordedFolder(bytes);
    if (!folder)
        return 0;
    const std::optional<vt::FolderIdentity> again = vt::FolderIdentity::fromText(folder->text());
    if (!again || !(*again == *folder))
        std::abort();
    return 0;
}
