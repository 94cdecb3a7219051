// Which account owns a file, and how login names compare.
#include "store/file_owner.h"

#include <gtest/gtest.h>

#include "core/session/platform.h"
#include "store/store.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

TEST(OwnerLoginName, IsTheAccountThatMadeTheFile) {
    test::TempChatRoot chat;
    FileHandle file;
    // The file is made here by this very process, so its owner has to be the account the process
    // runs as.
    ASSERT_EQ(OpenFile(chat.data("ANN.CMM"), OpenMode::ReadWriteExclusive, file), kOk);
    EXPECT_EQ(OwnerLoginName(file), ProcessLoginName());
    file.close();
    // A closed handle gives an empty optional, which a caller can tell apart from a name.
    EXPECT_EQ(OwnerLoginName(file), std::nullopt);
}

struct LoginPair {
    const char* a;
    const char* b;
    bool same;
};

class SameLoginNameTest : public ::testing::TestWithParam<LoginPair> {};

TEST_P(SameLoginNameTest, IgnoresAsciiCaseOnly) {
    EXPECT_EQ(SameLoginName(GetParam().a, GetParam().b), GetParam().same);
}

// The pair "anna" and "anna.smith" fails a comparison that stops at the shorter name. In the last
// pair 0xE9 and 0xC9 differ by 0x20, just as "a" and "A" do, so folding that bit on bytes outside
// ASCII would wrongly make them equal.
INSTANTIATE_TEST_SUITE_P(Names, SameLoginNameTest,
                         ::testing::Values(LoginPair{"anna", "anna", true},
                                           LoginPair{"Anna", "aNNA", true},
                                           LoginPair{"anna.smith", "ANNA.SMITH", true},
                                           LoginPair{"anna", "anna.smith", false},
                                           LoginPair{"anna", "anne", false},
                                           LoginPair{"", "", true}, LoginPair{"", "a", false},
                                           LoginPair{"\xe9va", "\xc9va", false}));

}  // namespace
}  // namespace quorvel
