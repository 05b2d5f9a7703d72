#include "platform/AppFolders.h"

#include "platform/PathText.h"
#include "platform/Log.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vt::AppFolders {

namespace {

const QString appName = QStringLiteral("Vantorelle");

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (home.startsWith(QLatin1Char('/')))
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return QFile::decodeName(found->pw_dir);
    return QStringLiteral("/");
}

// The base folder rules: a variable holding a relative path counts as unset.
QString baseFolder(const char* variable, const char* underHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.startsWith(QLatin1Char('/')))
        return value;
    return homeFolder() + QLatin1Char('/') + QLatin1String(underHome);
}

// A folder in a shared place such as /tmp is ours only when it is a real
// folder (not a link someone planted), owned by us, and writable by no one else.
bool isPrivateFolder(const QByteArray& path, QString* why)
{
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0) {
        *why = qt_error_string(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *why = QStringLiteral("it is a symbolic link");
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = QStringLiteral("it is not a folder");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *why = QStringLiteral("it belongs to user %1").arg(st.st_uid);
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        *why = QStringLiteral("others can write to it");
        return false;
    }
    return true;
}

std::mutex g_fallbackLock;
QHash<QString, QString> g_fallbacks; // shared folder refused → private folder made instead

QString privateFallback(const QString& base, const QString& refused)
{
    std::lock_guard lock(g_fallbackLock);
    QString unused;
    if (const QString made = g_fallbacks.value(refused);
        !made.isEmpty() && isPrivateFolder(QFile::encodeName(made), &unused))
        return made;
    QByteArray pattern = QFile::encodeName(refused + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        Log::line(QStringLiteral("VT-ERROR"),
            QStringLiteral("No temporary folder can be made in \"%1\": %2")
                .arg(base, qt_error_string(errno)));
        return {};
    }
    const QString made = QFile::decodeName(pattern);
    g_fallbacks.insert(refused, made);
    return made;
}

} // namespace

QString dataFolder()
{
    return PathText::canonical(baseFolder("XDG_DATA_HOME", ".local/share") + QLatin1Char('/') + appName);
}

QString configFolder()
{
    return PathText::canonical(baseFolder("XDG_CONFIG_HOME", ".config") + QLatin1Char('/') + appName);
}

bool ensureFolder(const QString& path)
{
    const QString canonical = PathText::canonical(path);
    if (canonical.isEmpty())
        return false;
    // Each missing component in turn, from the top.
    qsizetype from = canonical.startsWith(QLatin1Char('/')) ? 1 : 0;
    for (;;) {
        const qsizetype slash = canonical.indexOf(QLatin1Char('/'), from);
        const QString partial = slash < 0 ? canonical : canonical.left(slash);
        const QByteArray native = QFile::encodeName(partial);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            Log::line(QStringLiteral("VT-ERROR"),
                QStringLiteral("Cannot create the folder \"%1\": %2").arg(partial, qt_error_string(errno)));
            return false;
        }
        if (slash < 0)
            break;
        from = slash + 1;
    }
    struct stat st { };
    return ::stat(QFile::encodeName(canonical).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString temporaryFolder()
{
    const QString chosen = qEnvironmentVariable("VT_TEMP_DIR");
    if (!chosen.isEmpty())
        return ensureFolder(chosen) ? PathText::canonical(chosen) : QString();

    QString base = qEnvironmentVariable("TMPDIR");
    if (!base.startsWith(QLatin1Char('/')))
        base = QStringLiteral("/tmp");
    base = PathText::canonical(base);
    const QString shared = PathText::canonical(base + QStringLiteral("/vantorelle-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(shared);

    if (::mkdir(native.constData(), 0700) == 0) {
        // The umask can only take bits away; make sure nothing else was set.
        ::chmod(native.constData(), 0700);
        return shared;
    }
    if (errno != EEXIST) {
        Log::line(QStringLiteral("VT-ERROR"),
            QStringLiteral("Cannot create the folder \"%1\": %2").arg(shared, qt_error_string(errno)));
        return {};
    }
    QString why;
    if (isPrivateFolder(native, &why))
        return shared;
    Log::line(QStringLiteral("VT-WARNING"),
        QStringLiteral("Not using the temporary folder \"%1\": %2").arg(shared, why));
    return privateFallback(base, shared);
}

} // namespace vt::AppFolders
