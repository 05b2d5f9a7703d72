#pragma once

#include <QString>

namespace vt {

// Whether the display's OpenGL is fit to make the pictures of video frames.
// Only a context drawn by hardware is: a display without OpenGL, or with a
// software rasterizer alone (Xvfb, remote desktops, virtual machines), has its
// video frames made pictures on the processor, which the players' renderers can
// wait for; on such a rasterizer the GL path costs more and its set-up outlasts
// a renderer's wait. Looked at once, before the first window.
namespace DisplayOpenGL {

// What making a context on the display gave.
struct Probe {
    bool contextMade = false;
    // The context's GL_RENDERER; empty without one.
    QString renderer;
};

// Whether the renderer named is a software rasterizer.
bool softwareRenderer(const QString& renderer);
bool usable(const Probe& probe);

// Makes a context on an offscreen surface of the application's display.
// Needs the GUI application.
Probe probe();

// Probes the display and, without a usable OpenGL, keeps the application's
// windows and the pictures of video frames off it. Says nothing to the user.
// Returns whether OpenGL is used.
bool settle();

} // namespace DisplayOpenGL
} // namespace vt
