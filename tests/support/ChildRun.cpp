#include "support/ChildRun.h"

#include <QCoreApplication>
#include <QProcess>

namespace vt::test {

::testing::AssertionResult runCurrentTestIn(const QProcessEnvironment& env, const std::string& where)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name()) });
    // No limit of its own: a child that hangs is the suite's time-out.
    if (!child.waitForFinished(-1))
        return ::testing::AssertionFailure() << "the child did not run";
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || !output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        return ::testing::AssertionFailure() << where << ":\n" << output.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace vt::test
