#include "support/PrivateHome.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace vt::test::PrivateHome {

namespace {

namespace fs = std::filesystem;

std::string g_folder;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "Cannot make the run's private home %s: %s\n", what.c_str(), std::strerror(errno));
    std::_Exit(EXIT_FAILURE);
}

// Tests leave folders behind that their owner may not write to; an ordinary
// user can only remove what is in them after opening them up.
void openUp(const fs::path& folder)
{
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (it->symlink_status(kind).type() == fs::file_type::directory)
            openUp(it->path());
    }
}

void removeFolder()
{
    std::error_code error;
    if (fs::remove_all(g_folder, error) == static_cast<std::uintmax_t>(-1) || error) {
        openUp(g_folder);
        fs::remove_all(g_folder, error);
    }
}

} // namespace

std::string enter()
{
    if (!g_folder.empty())
        return g_folder;
    // Inside the temporary folder the caller gave, which is no store of the user's.
    const char* base = std::getenv("TMPDIR");
    std::string pattern
        = (base && base[0] == '/' ? std::string(base) : std::string("/tmp")) + "/vt-home-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("in " + pattern);
    g_folder = pattern;

    const struct {
        const char* variable;
        const char* name;
    } folders[] = {
        { "HOME", "home" },
        { "XDG_CONFIG_HOME", "config" },
        { "XDG_DATA_HOME", "data" },
        { "XDG_CACHE_HOME", "cache" },
        { "XDG_STATE_HOME", "state" },
        { "XDG_RUNTIME_DIR", "runtime" }, // must be private to the user (0700)
        { "TMPDIR", "tmp" },
    };
    for (const auto& folder : folders) {
        const std::string path = g_folder + '/' + folder.name;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            fail(path);
        ::setenv(folder.variable, path.c_str(), 1);
    }
    // Registered now, so it runs after the destructors of the objects made
    // later, such as stores that write when they go.
    std::atexit(removeFolder);
    return g_folder;
}

} // namespace vt::test::PrivateHome
