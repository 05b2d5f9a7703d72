#pragma once

#include <QProcess>
#include <QString>

namespace vt::test {

// An X server of the test's own, without hardware: its OpenGL, where it has
// one, is a software rasterizer. Stopped with the object.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N"; empty when there is no Xvfb or it did not start.
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace vt::test
