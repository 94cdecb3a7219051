#include "core/settings/help_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

struct HelpCase {
    const char* label;
    bool beside;     // a help file beside the program
    bool installed;  // one in the shared data of the installation
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const HelpCase& c) { return out << c.label; }

class FindHelpFileCases : public ::testing::TestWithParam<HelpCase> {};

// An installation laid out as <prefix>/bin and <prefix>/share/quorvel.
TEST_P(FindHelpFileCases, PrefersTheOneBesideTheProgram) {
    const HelpCase& c = GetParam();
    test::TempChatRoot prefix;  // any fresh directory will do
    const std::string bin = prefix.root() + "bin";
    const std::string share = prefix.root() + "share/quorvel/";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(share);
    if (c.beside) test::WriteBytes(bin + "/Quorvel.hlp", "beside");
    if (c.installed) test::WriteBytes(share + "Quorvel.hlp", "installed");
    const std::string found = FindHelpFile(bin, "../share/quorvel");
    EXPECT_EQ(std::filesystem::weakly_canonical(found),
              std::filesystem::weakly_canonical(prefix.root() + c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FindHelpFileCases,
    ::testing::Values(HelpCase{"both", true, true, "bin/Quorvel.hlp"},
                      HelpCase{"installed only", false, true, "share/quorvel/Quorvel.hlp"},
                      HelpCase{"beside only", true, false, "bin/Quorvel.hlp"},
                      // The path the person is told was not found.
                      HelpCase{"neither", false, false, "bin/Quorvel.hlp"}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::to_string(info.index); });

TEST(FindHelpFileTest, WithoutAnInstalledPlaceLooksBesideTheProgramOnly) {
    EXPECT_EQ(FindHelpFile("/opt/quorvel", ""), "/opt/quorvel/Quorvel.hlp");
}

}  // namespace
}  // namespace quorvel
