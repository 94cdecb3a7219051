/*
 * Checks how the user's name and network type are found, first with made-up providers asked in
 * list order, then through the two real platform descriptions, which must agree on the user and
 * differ in label.
 */
#include "core/session/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

using namespace std::string_literals;

NetworkProvider Provider(const std::string& type, bool present, const std::string& name) {
    // Captured by value, because the provider outlives this call's arguments.
    return {type, [present] { return present; }, [name] { return name; }};
}

TEST(NetworkProvidersTest, FirstLoadedNetworkThatAnswersNamesUserAndNetwork) {
    struct Case {
        std::vector<NetworkProvider> providers;
        NetUser expected;
    };
    // In the first row one network is not loaded and the next gives an empty name, so the third
    // answers, its name trimmed and cut at the NUL. The s suffix keeps the bytes after that NUL.
    // With no answer at all, the result is an empty name on "Default".
    const std::vector<Case> cases{
        {{Provider("Novell Network", false, "nw"), Provider("Windows for Workgroups", true, ""),
          Provider("Default", true, "  anna.smith \0junk"s)},
         {"anna.smith", "Default"}},
        {{Provider("Novell Network", true, "NWUSER"), Provider("Default", true, "anna")},
         {"NWUSER", "Novell Network"}},
        {{Provider("Novell Network", false, "nw")}, {"", "Default"}},
    };
    for (const auto& c : cases) {
        NetUser user = AskProviders(c.providers);
        EXPECT_EQ(user.name, c.expected.name);
        EXPECT_EQ(user.networkType, c.expected.networkType);
    }
}

TEST(PlatformTest, BothBuildsNameTheSameUserUnderTheirOwnLabel) {
    Platform win32 = Win32Platform();
    Platform win16 = Win16Platform();
    EXPECT_EQ(win32.label, "Win32");
    EXPECT_EQ(win16.label, "Win16");
    NetUser user32 = win32.netUserName();
    NetUser user16 = win16.netUserName();
    EXPECT_FALSE(user32.name.empty());
    EXPECT_EQ(user32.name, user16.name);
    EXPECT_EQ(user32.name, ProcessLoginName());
    EXPECT_EQ(user16.networkType, "Default");
}

}  // namespace
}  // namespace quorvel
