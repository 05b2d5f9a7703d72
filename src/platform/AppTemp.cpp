#include "platform/AppTemp.h"

#include "platform/AppFolders.h"
#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>

namespace vt::AppTemp {

namespace {

bool sameDrive(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

QString folderOf(const QString& target)
{
    const QString canonical = PathText::canonical(target);
    const qsizetype slash = canonical.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : canonical.first(slash);
}

[[noreturn]] void fail(int code, const QString& where)
{
    throw std::system_error(code, std::generic_category(), where.toStdString());
}

// A new folder with a unique name made from `prefix` ("…XXXXXX").
QString makeUnique(const QString& prefix)
{
    QByteArray pattern = QFile::encodeName(prefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        fail(errno, prefix);
    return QFile::decodeName(pattern);
}

QString systemTemporary()
{
    const QString folder = AppFolders::temporaryFolder();
    return folder.isEmpty() ? PathText::canonical(QDir::tempPath()) : folder;
}

} // namespace

std::optional<QString> testFolderFor(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    const QString folder = PathText::canonical(value);
    AppFolders::ensureFolder(folder);
    return folder;
}

const std::optional<QString>& testFolder()
{
    static const std::optional<QString> folder = testFolderFor(qEnvironmentVariable("VT_TEMP_DIR"));
    return folder;
}

QString path()
{
    const QString folder = testFolder() ? *testFolder() : systemTemporary();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString stagingFolder(const QString& target)
{
    return stagingFolder(target, testFolder());
}

QString stagingFolder(const QString& target, const std::optional<QString>& test)
{
    const QString folder = folderOf(target);
    if (test && sameDrive(*test, folder)) {
        const QString staging = *test + QStringLiteral("/NSIRD_Vantorelle-test-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (!QDir().mkpath(staging))
            fail(errno ? errno : EIO, staging);
        return staging;
    }
    // The application's temporary folder when it shares the target's drive,
    // else a hidden folder beside the target, which is on its volume for sure.
    const QString temporary = systemTemporary();
    if (sameDrive(temporary, folder))
        return makeUnique(temporary + QStringLiteral("/Vantorelle-staging-"));
    return makeUnique(folder + QStringLiteral("/.Vantorelle-staging-"));
}

} // namespace vt::AppTemp
