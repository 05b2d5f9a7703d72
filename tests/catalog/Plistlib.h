#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vt::test {

// Runs a script with Debian's Python (whose plistlib the tests compare with),
// feeding it `input`; returns what it printed. Any failure fails the test.
inline QByteArray runPython(
    const QString& script, const QStringList& arguments = {}, const QByteArray& input = {})
{
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(input);
    python.closeWriteChannel();
    python.waitForFinished(120000);
    const QByteArray errors = python.readAllStandardError();
    EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(python.exitCode(), 0) << errors.toStdString();
    return python.readAllStandardOutput();
}

} // namespace vt::test
