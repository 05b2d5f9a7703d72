#include "platform/DisplayOpenGL.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(DisplayOpenGLTest, OnlyAContextDrawnByHardwareIsUsable)
{
    const struct {
        bool contextMade;
        const char* renderer;
        bool usable;
    } cases[] = {
        // No context: no GLX or EGL on the display, or an integration turned off.
        { false, "", false },
        { false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { true, "", false },
        { true, "   ", false },
        // Mesa's software rasterizers, as Xvfb, remote desktops and virtual machines give them.
        { true, "llvmpipe (LLVM 15.0.6, 256 bits)", false },
        { true, "LLVMPIPE", false },
        { true, "softpipe", false },
        { true, "Mesa DRI swrast", false },
        { true, "SWR (LLVM 6.0, 256 bits)", false },
        { true, "Software Rasterizer", false },
        { true, "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", false },
        // Hardware, also where its name carries LLVM.
        { true, "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", true },
        { true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true },
        { true, "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", true },
        { true, "virgl (Intel(R) Xe Graphics (TGL GT2))", true },
        { true, "SVGA3D; build: RELEASE; LLVM;", true },
    };
    for (const auto& c : cases) {
        const DisplayOpenGL::Probe probe { c.contextMade, QString::fromLatin1(c.renderer) };
        EXPECT_EQ(DisplayOpenGL::usable(probe), c.usable) << c.contextMade << " " << c.renderer;
    }
}

} // namespace
} // namespace vt
