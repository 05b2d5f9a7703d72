// Parses arbitrary sidecar bytes; a parse must hold the documented ranges.
#include "metadata/RawSidecar.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

// Checks the values of a successful parse against their ranges, then runs the coordinate and label
// rules on the start of the same bytes, even when the parse was refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<vt::MediaFormats::SidecarValues> values = vt::MediaFormats::parseSidecar(bytes);
    if (values) {
        // A rating of -1 is accepted as well as 0 to 5; an absent one is fine.
        if (values->rating && (*values->rating < -1 || *values->rating > 5))
            std::abort();
        // Settles that both coordinates are present or both absent, since the next check
        // dereferences longitude after testing only latitude.
        if (values->latitude.has_value() != values->longitude.has_value())
            std::abort();
        if (values->latitude && (!std::isfinite(*values->latitude) || !std::isfinite(*values->longitude)))
            std::abort();
        // A sidecar without keywords must leave the list unset, not empty.
        if (values->keywords && values->keywords->isEmpty())
            std::abort();
    }
    // The coordinate and label rules take any text.
    const QString text = QString::fromUtf8(bytes.left(64));
    if (const std::optional<double> degrees = vt::MediaFormats::xmpCoordinate(text);
        degrees && !std::isfinite(*degrees))
        std::abort();
    if (const std::optional<int> label = vt::MediaFormats::labelNumber(text);
        label && (*label < 1 || *label > 9))
        std::abort();
    return 0;
}
