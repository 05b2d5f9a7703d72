// Decodes arbitrary bytes as the media view's pictures, under the name of each
// picture type, at the view's size and whole.
#include "media/MediaDecoders.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString& folder()
{
    static const QString made = [] {
        QByteArray name = qgetenv("TMPDIR").isEmpty() ? QByteArray("/tmp") : qgetenv("TMPDIR");
        name += "/vt-media-fuzz-XXXXXX";
        // Private to this process's user.
        if (!::mkdtemp(name.data()))
            std::abort();
        return QString::fromLocal8Bit(name);
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const types[] = { "jpg", "png", "heic", "cr2", "gif", "tif", "webp", "svg" };
    if (size < 2)
        return 0;
    const QString path = folder() + QStringLiteral("/picture.") + QLatin1String(types[data[0] % 8]);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data + 2), qint64(size - 2));
    file.close();
    const int turns = data[1] & 3;
    if (const auto shown = vt::MediaDecoders::decodeDisplayImage(path, 256, turns))
        if (std::max(shown->image.width(), shown->image.height()) > 2880 && data[0] % 8 != 7)
            std::abort(); // a display picture is never larger than asked (the drawing renders its own size)
    (void)vt::MediaDecoders::decodeFullImage(path, turns);
    return 0;
}
