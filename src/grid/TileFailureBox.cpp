#include "grid/TileFailureBox.h"

#include "metadata/AddPlan.h"
#include "metadata/MediaFormatsWords.h"

namespace vt::TileFailureBox {

Face of(const QString& filePath)
{
    if (const std::optional<QString> symbol = MediaFormats::kindSymbol(filePath))
        return { *symbol, MediaFormats::typeName(filePath) };
    // No system version bars a type here.
    return { QStringLiteral("photo.badge.exclamationmark"), MediaFormats::cantShowWords(filePath, 99) };
}

} // namespace vt::TileFailureBox
