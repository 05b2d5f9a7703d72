#include "platform/DisplayOpenGL.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>

namespace vt::DisplayOpenGL {

bool softwareRenderer(const QString& renderer)
{
    const QString text = renderer.toLower();
    if (text.contains(QLatin1String("software rasterizer")))
        return true;
    // Mesa's rasterizers by the words of their names: "llvmpipe (LLVM 15.0.6,
    // 256 bits)", "softpipe", "swrast", "SWR (LLVM 6.0, 256 bits)"; the LLVM
    // of a hardware driver's name is no such word.
    static const QRegularExpression words(QStringLiteral("[^a-z0-9]+"));
    const QStringList parts = text.split(words, Qt::SkipEmptyParts);
    for (const char* name : { "llvmpipe", "softpipe", "swrast", "swr" })
        if (parts.contains(QLatin1String(name)))
            return true;
    return false;
}

bool usable(const Probe& probe)
{
    return probe.contextMade && !probe.renderer.trimmed().isEmpty() && !softwareRenderer(probe.renderer);
}

Probe probe()
{
    Probe result;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return result;
    // Told to have no OpenGL: asking would only warn.
    if (QGuiApplication::platformName() == QLatin1String("xcb")
        && qgetenv("QT_XCB_GL_INTEGRATION") == QByteArrayLiteral("none"))
        return result;
    QOpenGLContext context;
    if (!context.create())
        return result;
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return result;
    result.contextMade = true;
    const GLubyte* renderer = context.functions()->glGetString(GL_RENDERER);
    if (renderer)
        result.renderer = QString::fromLatin1(reinterpret_cast<const char*>(renderer));
    context.doneCurrent();
    return result;
}

bool settle()
{
    if (usable(probe()))
        return true;
    // The video frames' converter takes the GL path only where widgets may
    // use GL; the windows are all raster already.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    return false;
}

} // namespace vt::DisplayOpenGL
