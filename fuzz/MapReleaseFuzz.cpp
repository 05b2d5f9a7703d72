// Answers of the release service from anywhere: a release comes out only with
// a version name, an https address of exactly that release's archive, a
// size within the limit and, when present, a well-formed digest; and its coded
// form reads back the same.
#include "timezones/MapStore.h"
#include "timezones/RulesFolder.h"
#include "timezones/TimeZoneUpdates.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace Updates = vt::TimeZoneUpdates;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Updates::Service service;
    if (const auto release = Updates::release(bytes, service)) {
        if (!vt::RulesFolder::isVersion(release->version) || release->date.size() != 10)
            std::abort();
        if (release->assetSize < 1 || release->assetSize > Updates::maxArchiveSize)
            std::abort();
        if (release->assetURL.scheme() != QLatin1String("https")
            || release->assetURL.host() != service.webHost || release->assetURL.hasQuery()
            || release->assetURL.hasFragment()
            || release->assetURL.path()
                != service.downloadPath + release->version + u'/' + QLatin1String(Updates::archiveName))
            std::abort();
        if (release->sha256 && release->sha256->size() != 64)
            std::abort();
        if (Updates::Release::decoded(release->encoded()) != release)
            std::abort();
    }
    if (const auto info = Updates::Installed::decoded(bytes)) {
        if (Updates::Installed::decoded(info->encoded()) != info)
            std::abort();
    }
    Updates::decodePlaces(bytes);
    Updates::Release::decoded(bytes);
    return 0;
}
