// What a native path names: a plain file as given, and the place it leads to.
#include "store/file_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::TempChatRoot;
using test::WriteBytes;

// A small tree: a file, a directory, a link to each, and a link to nothing.
class NativePlaces : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(m_root.data("help.htm"), "<p>help</p>");
        ASSERT_EQ(mkdir(m_root.data("Pages").c_str(), 0755), 0);
        ASSERT_EQ(symlink(m_root.data("help.htm").c_str(), m_root.data("linked.htm").c_str()), 0);
        ASSERT_EQ(symlink(m_root.data("Pages").c_str(), m_root.data("Shortcut").c_str()), 0);
        ASSERT_EQ(symlink(m_root.data("gone.htm").c_str(), m_root.data("dangling.htm").c_str()), 0);
    }
    TempChatRoot m_root;
};

TEST_F(NativePlaces, PlainFileIsOnlyAFileUnderItsExactName) {
    struct Case {
        const char* name;
        bool plainFile;
    };
    for (const Case& c : {Case{"help.htm", true}, Case{"linked.htm", true},
                          // Unlike the chat-root lookups, a native path is
                          // taken as written: another case is another name.
                          Case{"HELP.HTM", false}, Case{"Pages", false}, Case{"Shortcut", false},
                          Case{"dangling.htm", false}, Case{"missing.htm", false}}) {
        EXPECT_EQ(IsPlainFile(m_root.data(c.name)), c.plainFile) << c.name;
    }
}

TEST_F(NativePlaces, ResolvedPathNamesWhereThePathLeads) {
    const std::string pages = ResolvedPath(m_root.data("Pages"));
    struct Case {
        std::string given;
        std::string resolved;
    };
    for (const Case& c : {Case{m_root.data("Shortcut"), pages}, Case{m_root.data("Pages/"), pages},
                          Case{m_root.data("Shortcut/../Pages"), pages},
                          // What is not there yet is kept, folded by its form.
                          Case{m_root.data("Shortcut/new/./x/../y"), pages + "/new/y"}}) {
        EXPECT_EQ(ResolvedPath(c.given), c.resolved) << c.given;
    }
    EXPECT_EQ(pages.find("/./"), std::string::npos);
    EXPECT_TRUE(pages.ends_with("/Pages")) << pages;
}

}  // namespace
}  // namespace quorvel
