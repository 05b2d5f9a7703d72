/*
 * Checks how a locale name becomes a list of lookup keys, and which of four settings supplies the
 * names. The first setting is a colon-separated list that beats the rest; the other three are
 * tried in argument order, and the first that isn't empty wins.
 */
#include "platform/DesktopLocale.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(DesktopLocaleTest, KeysOfALocaleMostSpecificFirst)
{
    // The encoding is dropped and the modifier kept. The country outranks the modifier, so sr_YU
    // comes before sr@Latn. C, POSIX and a name without a language give no keys.
    const struct {
        const char* locale;
        QStringList keys;
    } cases[] = {
        { "sr_YU.UTF-8@Latn", { "sr_YU@Latn", "sr_YU", "sr@Latn", "sr" } },
        { "sr_YU@Latn", { "sr_YU@Latn", "sr_YU", "sr@Latn", "sr" } },
        { "de_DE.UTF-8", { "de_DE", "de" } },
        { "de_DE", { "de_DE", "de" } },
        { "ca@valencia", { "ca@valencia", "ca" } },
        { "fr", { "fr" } },
        { "fr.ISO-8859-1", { "fr" } },
        { "C", {} },
        { "C.UTF-8", {} },
        { "POSIX", {} },
        { "", {} },
        { "_DE", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopLocale::keys(QString::fromLatin1(c.locale)), c.keys) << c.locale;
}

// In the first case pt_BR already yields pt, so the pt listed after it adds nothing.
TEST(DesktopLocaleTest, TheLanguageListComesFirstThenTheMessagesLocale)
{
    // LANGUAGE wins, in its order; each locale's keys in turn, once each.
    EXPECT_EQ(DesktopLocale::fromVariables("pt_BR:pt:en", "de_DE.UTF-8", "", "fr_FR.UTF-8"),
        QStringList({ "pt_BR", "pt", "en" }));
    EXPECT_EQ(
        DesktopLocale::fromVariables("", "de_AT.UTF-8", "fr_FR", "it_IT"), QStringList({ "de_AT", "de" }));
    EXPECT_EQ(DesktopLocale::fromVariables("", "", "fr_FR.UTF-8", "it_IT"), QStringList({ "fr_FR", "fr" }));
    EXPECT_EQ(DesktopLocale::fromVariables("", "", "", "nb_NO.UTF-8"), QStringList({ "nb_NO", "nb" }));
    EXPECT_EQ(DesktopLocale::fromVariables("", "", "", "C.UTF-8"), QStringList());
    EXPECT_EQ(DesktopLocale::fromVariables("", "", "", ""), QStringList());
}

} // namespace
} // namespace vt
