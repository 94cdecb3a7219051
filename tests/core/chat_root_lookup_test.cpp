#include "core/settings/chat_root_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Three places on disk: the program's directory, the user's configuration
// directory and the system's, each empty until a case fills it.
class Places {
  public:
    Places() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-lookup-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_base = pattern + "/";
        for (const char* dir : {"bin", "home", "etc"}) fs::create_directory(m_base + dir);
    }
    ~Places() {
        std::error_code ignored;
        fs::remove_all(m_base, ignored);
    }
    Places(const Places&) = delete;
    Places& operator=(const Places&) = delete;

    std::string Path(const std::string& relative) const { return m_base + relative; }

    void Settings(const std::string& file, const std::string& directory) const {
        fs::create_directories(fs::path(Path(file)).parent_path());
        test::WriteBytes(Path(file), "[Access]\r\nDirectory=" + directory + "\r\n");
    }

    std::string Locate() const { return LocateChatRoot(Path("bin/"), {Path("home"), Path("etc")}); }

  private:
    std::string m_base;
};

struct LookupCase {
    const char* label;
    // file (relative to the places) -> its Directory; a value starting with
    // "@" names a directory among the places.
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> directories;  // made before the lookup
    std::string expected;                  // among the places; "@" as above
};

std::ostream& operator<<(std::ostream& out, const LookupCase& c) { return out << c.label; }

class ChatRootLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ChatRootLookup, FindsTheRootWhereItCounts) {
    const LookupCase& c = GetParam();
    Places places;
    auto resolve = [&](const std::string& value) {
        return value.starts_with('@') ? places.Path(value.substr(1)) : value;
    };
    for (const auto& dir : c.directories) fs::create_directories(places.Path(dir));
    for (const auto& [file, directory] : c.settings) places.Settings(file, resolve(directory));
    std::string found = places.Locate();
    // The root always ends in a separator; which one does not matter here.
    ASSERT_FALSE(found.empty());
    found.back() = '/';
    EXPECT_EQ(fs::weakly_canonical(found), fs::weakly_canonical(resolve(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Places, ChatRootLookup,
    ::testing::Values(
        LookupCase{"settings beside the program win",
                   {{"bin/Quorvel.Ini", "@root/"}, {"home/Quorvel/Quorvel.Ini", "@other/"}},
                   {"bin/DATA"},
                   "@root/"},
        // Even when they name a place without DATA: sign-on asks then, as
        // it always has for such a file.
        LookupCase{"settings beside the program are kept without DATA",
                   {{"bin/Quorvel.Ini", "@nowhere/"}, {"home/Quorvel/Quorvel.Ini", "@other/"}},
                   {"other/DATA"},
                   "@nowhere/"},
        LookupCase{"the program's directory with DATA",
                   {{"home/Quorvel/Quorvel.Ini", "@other/"}},
                   {"bin/DATA"},
                   "@bin/"},
        LookupCase{"the user's configuration before the system's",
                   {{"home/Quorvel/Quorvel.Ini", "@mine/"}, {"etc/Quorvel/Quorvel.Ini", "@site/"}},
                   {},
                   "@mine/"},
        LookupCase{
            "the system's configuration", {{"etc/Quorvel/Quorvel.Ini", "@site"}}, {}, "@site/"},
        LookupCase{"a relative directory from its settings file",
                   {{"etc/Quorvel/Quorvel.Ini", "chat"}},
                   {},
                   "@etc/Quorvel/chat/"},
        LookupCase{"nothing anywhere: the program's directory", {}, {}, "@bin/"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::to_string(info.index); });

TEST(ChatRootLookupTest, SettingsWithoutDirectoryPassToTheNextPlace) {
    Places places;
    fs::create_directories(places.Path("home/Quorvel"));
    test::WriteBytes(places.Path("home/Quorvel/Quorvel.Ini"), "[Access]\r\nOther=1\r\n");
    places.Settings("etc/Quorvel/Quorvel.Ini", places.Path("site/"));
    EXPECT_EQ(places.Locate(), places.Path("site/"));
}

}  // namespace
}  // namespace quorvel
