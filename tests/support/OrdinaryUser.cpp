#include "support/OrdinaryUser.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace vt::test {

namespace {

// HOME, the XDG folders and TMPDIR of the user, each a folder of its own.
const std::pair<const char*, const char*> kFolders[] = { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" },
    { "XDG_DATA_HOME", "data" }, { "XDG_CACHE_HOME", "cache" }, { "XDG_STATE_HOME", "state" },
    { "XDG_RUNTIME_DIR", "runtime" }, { "TMPDIR", "tmp" } };

QStringList asUser(const QString& program)
{
    const QString id = QString::number(OrdinaryUser::kId);
    return { QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
        QStringLiteral("--clear-groups"), program };
}

bool makeFolder(const QString& path, mode_t mode, bool theUsers)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), mode) != 0 || ::chmod(native.constData(), mode) != 0)
        return false;
    return !theUsers || ::chown(native.constData(), OrdinaryUser::kId, OrdinaryUser::kId) == 0;
}

} // namespace

OrdinaryUser::OrdinaryUser()
    : m_unavailable(prepare())
{
}

OrdinaryUser::~OrdinaryUser() = default;

QString OrdinaryUser::prepare()
{
    if (::geteuid() != 0)
        return QStringLiteral("not root: the tests run as this user already");
    m_setpriv = findTool(QStringLiteral("setpriv"));
    if (m_setpriv.isEmpty())
        return QStringLiteral("setpriv is not installed");
    const QString executable = QCoreApplication::applicationFilePath();
    // The private temporary folder of a test run may be closed to other users;
    // /tmp is open to everyone.
    QStringList bases { QDir::tempPath() };
    if (!bases.contains(QStringLiteral("/tmp")))
        bases << QStringLiteral("/tmp");
    for (const QString& base : bases) {
        auto scratch = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vt-user-XXXXXX"));
        if (!scratch->isValid() || ::chmod(QFile::encodeName(scratch->path()).constData(), 0755) != 0)
            continue;
        const QString own = scratch->filePath(QStringLiteral("user"));
        bool made = makeFolder(own, 0700, true) && makeFolder(sharedFolder(scratch->path()), 0755, false);
        for (const auto& folder : kFolders)
            made = made && makeFolder(own + u'/' + QLatin1String(folder.second), 0700, true);
        if (!made)
            return QStringLiteral("cannot make the folders of user %1 in %2").arg(kId).arg(base);

        // Whether the user can be had at all, and reach this executable and the folders.
        QProcess probe;
        probe.start(m_setpriv,
            asUser(QStringLiteral("/bin/sh"))
                << QStringLiteral("-c") << QStringLiteral("test -x \"$1\" || exit 3; cd \"$2\" || exit 4")
                << QStringLiteral("sh") << executable << scratch->path());
        probe.waitForFinished(-1);
        if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 4)
            continue;
        if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 3)
            return QStringLiteral("user %1 cannot reach %2").arg(kId).arg(executable);
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return QStringLiteral("the kernel does not let this process become user %1: %2")
                .arg(kId)
                .arg(QString::fromLocal8Bit(probe.readAllStandardError()).trimmed());
        m_scratch = std::move(scratch);
        return {};
    }
    return QStringLiteral("no temporary folder here that user %1 can reach").arg(kId);
}

QString OrdinaryUser::sharedFolder() const
{
    return m_scratch ? sharedFolder(m_scratch->path()) : QString();
}

QString OrdinaryUser::sharedFolder(const QString& scratch)
{
    return scratch + QStringLiteral("/shared");
}

::testing::AssertionResult OrdinaryUser::run(
    const QStringList& tests, const QMap<QString, QString>& environment) const
{
    if (!m_scratch)
        return ::testing::AssertionFailure()
            << "cannot run as user " << kId << ": " << m_unavailable.toStdString();
    const QString own = m_scratch->filePath(QStringLiteral("user"));
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // The child runs exactly the tests named, with nothing of this run's own.
    for (const QString& name : variables.keys())
        if (name.startsWith(QLatin1String("GTEST_")))
            variables.remove(name);
    variables.remove(QStringLiteral("VT_TEMP_DIR"));
    for (const auto& [name, folder] : kFolders)
        variables.insert(QLatin1String(name), own + u'/' + QLatin1String(folder));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());

    QProcess child;
    child.setProcessEnvironment(variables);
    child.setWorkingDirectory(own + QStringLiteral("/home"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(m_setpriv,
        asUser(QCoreApplication::applicationFilePath())
            << QStringLiteral("--gtest_filter=") + tests.join(u':') << QStringLiteral("--gtest_color=no"));
    // Only a hung child meets this; the tests it runs take a second.
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        return ::testing::AssertionFailure() << "the tests as user " << kId << " did not end:\n"
                                             << child.readAll().toStdString();
    }
    const QString output = QString::fromUtf8(child.readAll());
    QStringList missing;
    for (const QString& test : tests) {
        const QRegularExpression passed(
            QStringLiteral("^\\[       OK \\] ") + QRegularExpression::escape(test) + QStringLiteral(" \\("),
            QRegularExpression::MultilineOption);
        if (!passed.match(output).hasMatch())
            missing << test;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !missing.isEmpty())
        return ::testing::AssertionFailure()
            << "as user " << kId << ", " << (missing.isEmpty() ? tests : missing).join(", ").toStdString()
            << " did not pass (exit " << child.exitCode() << "):\n"
            << output.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace vt::test
