/*
 * Starts an Xvfb process on a display number the server picks itself, reads that number back from
 * its standard output, and ends the process on destruction.
 */
#include "support/VirtualDisplay.h"

#include "support/TestSupport.h"

namespace vt::test {

VirtualDisplay::VirtualDisplay()
{
    const QString xvfb = findTool(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    m_server.start(xvfb,
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("640x480x24") });
    // It writes its display number once it takes clients.
    waitUntil([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; });
    const QByteArray number = m_server.readLine().trimmed();
    // A server that exits before writing leaves the line empty, so the name stays empty too.
    if (!number.isEmpty())
        m_name = QStringLiteral(":") + QString::fromLatin1(number);
}

VirtualDisplay::~VirtualDisplay()
{
    m_server.terminate();
    m_server.waitForFinished();
}

} // namespace vt::test
