/*
 * Checks how comfort switches are read from a settings file and written back to it. The
 * parameterised suite puts one content per case into a file, builds a ComfortSettings on it and
 * compares four switches, while the plain tests call Toggle and read the outcome back through On.
 * Notifications and History are on by default, PrivateHistory and Timestamps off, so a missing or
 * meaningless value reads differently from switch to switch.
 */
#include "core/settings/comfort_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempChatRoot;
using test::WriteBytes;

// Timestamps has no field here, because the test works out its expected value from the content.
struct StoredCase {
    std::string content;
    bool notifications;
    bool history;
    bool privateHistory;
};

class ComfortSettingsReadTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(ComfortSettingsReadTest, IsOnUnlessTurnedOff) {
    TempChatRoot place;
    const std::string file = place.root() + "settings.ini";
    // Empty content leaves the file unwritten, so that case covers a missing file.
    if (!GetParam().content.empty()) WriteBytes(file, GetParam().content);
    const ComfortSettings settings(file);
    EXPECT_EQ(settings.On(Comfort::Notifications), GetParam().notifications);
    EXPECT_EQ(settings.On(Comfort::History), GetParam().history);
    EXPECT_EQ(settings.On(Comfort::PrivateHistory), GetParam().privateHistory);
    // Times on lines, like private lines in the history, only on a yes.
    EXPECT_EQ(settings.On(Comfort::Timestamps),
              GetParam().content.find("Timestamps=True") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ComfortSettingsReadTest,
    ::testing::Values(StoredCase{"", true, true, false},
                      StoredCase{"[Comforts]\nNotifications=False\n", false, true, false},
                      StoredCase{"[comforts]\nhistory=FALSE\n", true, false, false},
                      StoredCase{"[Comforts]\nNotifications=nonsense\nHistory=True\n", true, true,
                                 false},
                      // Private lines only on an explicit yes.
                      StoredCase{"[Comforts]\nPrivateHistory=nonsense\n", true, true, false},
                      StoredCase{"[Comforts]\nPrivateHistory=true\n", true, true, true},
                      StoredCase{"[Comforts]\nTimestamps=True\n", true, true, false}));

TEST(ComfortSettingsTest, ToggleStoresTheOppositeAndMakesTheDirectory) {
    TempChatRoot place;
    const std::string file = place.root() + "config/Quorvel/settings.ini";
    ComfortSettings settings(file);
    // The second argument is the state being left and the result is the state reached: true goes
    // in, False is stored, false comes back.
    EXPECT_FALSE(settings.Toggle(Comfort::History, true));
    EXPECT_FALSE(settings.On(Comfort::History));
    EXPECT_TRUE(settings.On(Comfort::Notifications));
    EXPECT_NE(ReadBytes(file).find("History=False"), std::string::npos);
    EXPECT_TRUE(settings.Toggle(Comfort::History, false));
    EXPECT_TRUE(settings.On(Comfort::History));
}

TEST(ComfortSettingsTest, WithoutAFileEverythingStaysOn) {
    ComfortSettings settings("");
    // With nowhere to store the change, Toggle gives back the state it was handed.
    EXPECT_TRUE(settings.Toggle(Comfort::Notifications, true));
    EXPECT_TRUE(settings.On(Comfort::Notifications));
    // ... but for private lines in the history, which stay out.
    EXPECT_FALSE(settings.Toggle(Comfort::PrivateHistory, false));
    EXPECT_FALSE(settings.On(Comfort::PrivateHistory));
}

}  // namespace
}  // namespace quorvel
