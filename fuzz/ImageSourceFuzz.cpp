// Opens arbitrary bytes as a picture for its details: the property dictionary,
// the XMP tree and the extended record made from them.
#include "details/PictureDetails.h"
#include "platform/ImageSource.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<vt::ImageSource> source = vt::ImageSource::open(bytes);
    if (!source)
        return 0;
    const vt::ExtendedMetadata record = vt::PictureDetails::readExtended(*source, QString(), std::nullopt);
    if (record.gpsVerdictRule() != 2)
        std::abort();
    (void)vt::iccProfileName(bytes);
    return 0;
}
