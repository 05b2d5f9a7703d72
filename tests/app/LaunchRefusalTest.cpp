/*
 * Builds process environments by hand and checks whether a window may be shown in each, then
 * checks how the parts of a refusal are joined into one line.
 */
#include "app/LaunchRefusal.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(LaunchRefusalTest, AWindowIsShownWhereSomeoneCanSeeIt)
{
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        bool shown;
    };
    // A named platform outranks the display variables: xcb passes with neither set, while
    // offscreen fails although DISPLAY is :0.
    for (const Case c : { Case { "", ":0", "", true }, { "", "", "wayland-1", true }, { "", "", "", false },
             { "xcb", "", "", true }, { "wayland", "", "", true }, { "offscreen", ":0", "", false },
             { "minimal", ":0", "wayland-1", false } }) {
        // The environment starts empty, and a "" in the table leaves its variable unset rather
        // than set to nothing.
        QProcessEnvironment env;
        for (const auto& [name, value] : { std::pair { "QT_QPA_PLATFORM", c.platform },
                 { "DISPLAY", c.display }, { "WAYLAND_DISPLAY", c.wayland } })
            if (*value)
                env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        EXPECT_EQ(LaunchRefusal::canShowWindow(env), c.shown)
            << c.platform << "|" << c.display << "|" << c.wayland;
    }
}

TEST(LaunchRefusalTest, TheLineSaysWhatTheWindowSays)
{
    const LaunchRefusal::Words busy = LaunchRefusal::notAnswering();
    EXPECT_EQ(busy.line(), busy.message + u' ' + busy.informative);
    EXPECT_TRUE(busy.line().contains(QStringLiteral("Nothing was opened")));
    // The reason goes in with a small first letter and no full stop; the line supplies both.
    EXPECT_EQ(LaunchRefusal::didNotStart(QStringLiteral("the folder /x is not private")).line(),
        QStringLiteral("Vantorelle did not start. The folder /x is not private."));
}

} // namespace
} // namespace vt
