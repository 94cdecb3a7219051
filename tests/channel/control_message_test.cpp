// Taking control messages apart, and deciding whether one from another copy
// may be obeyed.
#include <gtest/gtest.h>

#include "channel/control_message.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::kEscText;
using test::kSubText;

// A record is the escape prefix, a four-letter code and a payload; where a text follows the path,
// kSubText parts the two. KICK carries its severity as a digit straight after the code, so OffChat
// gives KICK3, and HOLD does the same with the character it is handed.
TEST(ControlRecords, AreFormedByteForByte) {
    EXPECT_EQ(PingRecord("GENERAL.CNL\\BOB.CMM", "Bob"),
              kEscText + "PINGGENERAL.CNL\\BOB.CMM" + kSubText + "Bob");
    EXPECT_EQ(KickRecord(KickSeverity::OffChat, "GENERAL.CNL\\BOB.CMM", "Bob(3): out"),
              kEscText + "KICK3GENERAL.CNL\\BOB.CMM" + kSubText + "Bob(3): out");
    EXPECT_EQ(HoldRecord('2', "GENERAL.CNL\\BOB.CMM"), kEscText + "HOLD2GENERAL.CNL\\BOB.CMM");
    EXPECT_EQ(NickRecord("GENERAL.CNL\\BOB.CMM", "Mary"),
              kEscText + "NICKGENERAL.CNL\\BOB.CMM" + kSubText + "Mary");
    EXPECT_EQ(AnswerRecord("HELD", "2Ann"), kEscText + "HELD2Ann");

    // The code is the four characters after the prefix, and the rest is payload left as it came:
    // the severity digit and the separator are still in it.
    auto split = SplitControlMessage(kEscText + "KICK1A.CMM" + kSubText + "t");
    // A failed ASSERT ends the test here, before the lines below dereference an empty result.
    ASSERT_TRUE(split);
    EXPECT_EQ(split->code, "KICK");
    EXPECT_EQ(split->payload, "1A.CMM" + kSubText + "t");
    // Four code characters are enough and leave an empty payload; three are not, nor is a line
    // without the prefix, even with PING in it.
    EXPECT_EQ(SplitControlMessage(kEscText + "PING")->payload, "");
    EXPECT_FALSE(SplitControlMessage(kEscText + "PIN"));
    EXPECT_FALSE(SplitControlMessage("<Bob> PING"));
}

struct PathCase {
    const char* path;
    bool valid;
};

class ReplyPathGrammar : public ::testing::TestWithParam<PathCase> {};

TEST_P(ReplyPathGrammar, AcceptsOnlyMailboxNamesInsideTheDataDirectory) {
    EXPECT_EQ(IsValidReplyPath(GetParam().path), GetParam().valid) << GetParam().path;
}

// The whole string has to match: an optional folder of one to eight characters ending in .CNL and
// a backslash, then a name of one to eight characters ending in .CMM. ABCDEFGH.CNL passes, while
// ABCDEFGHI.CNL fails on its ninth character.
INSTANTIATE_TEST_SUITE_P(
    Paths, ReplyPathGrammar,
    ::testing::Values(
        PathCase{"GENERAL.CNL\\BOB.CMM", true}, PathCase{"BOB.CMM", true},
        PathCase{"NUL285.CNL\\NUL126.CMM", true}, PathCase{"A.CNL\\B.CMM", true},
        PathCase{"ABCDEFGH.CNL\\R2D2.CMM", true}, PathCase{"", false}, PathCase{"..\\..\\x", false},
        PathCase{"..\\QUORVEL.CMM", false}, PathCase{"GENERAL.CNL\\..\\BOB.CMM", false},
        PathCase{"/etc/passwd", false}, PathCase{"\\BOB.CMM", false},
        PathCase{"C:\\CHAT\\BOB.CMM", false}, PathCase{"GENERAL.CNL/BOB.CMM", false},
        PathCase{"general.cnl\\bob.cmm", false}, PathCase{"ABCDEFGHI.CNL\\BOB.CMM", false},
        PathCase{"GENERAL.CNL\\ABCDEFGHI.CMM", false}, PathCase{".CMM", false},
        PathCase{"GENERAL.CNL\\.CMM", false}, PathCase{"BOB.CNL", false},
        PathCase{"GENERAL.CMM\\BOB.CMM", false}, PathCase{"GENERAL.CNL\\BOB.CMM\\", false},
        PathCase{"A.CNL\\B.CNL\\C.CMM", false}, PathCase{"BO B.CMM", false},
        PathCase{"BOB.CMM ", false}));

struct UserNameCase {
    const char* userName;
    const char* login;
};

class LoginNameTest : public ::testing::TestWithParam<UserNameCase> {};

TEST_P(LoginNameTest, CutsThePlatformLabelThenTheDomain) {
    EXPECT_EQ(LoginNameOfUserName(GetParam().userName), GetParam().login);
}

// The login ends at the first dot, so a.b.c gives a, but the space in "john smith" stays. A name
// that is nothing but the label gives an empty login.
INSTANTIATE_TEST_SUITE_P(Names, LoginNameTest,
                         ::testing::Values(UserNameCase{"anna.smith (Win32)", "anna"},
                                           UserNameCase{"bob (Win16)", "bob"},
                                           UserNameCase{"john smith (Win32)", "john smith"},
                                           UserNameCase{"plain", "plain"},
                                           UserNameCase{"a.b.c (Win32)", "a"},
                                           UserNameCase{" (Win32)", ""}, UserNameCase{"", ""}));

struct VisibleCase {
    // A std::string, because a line may hold a NUL, which would end a C string early.
    std::string line;
    std::string shown;
};

class VisibleTextTest : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleTextTest, ControlCharactersBecomeCaretForms) {
    EXPECT_EQ(VisibleText(GetParam().line), GetParam().shown);
}

// The caret form is the character with bit 0x40 flipped: 0x0D becomes ^M and 0x7F becomes ^?.
// Bytes from 0x80 up pass unchanged. The NUL case gives its length of 8, as the literal would
// otherwise be cut after "nul".
INSTANTIATE_TEST_SUITE_P(Lines, VisibleTextTest,
                         ::testing::Values(VisibleCase{"<Bob> plain text", "<Bob> plain text"},
                                           VisibleCase{"a\r\n<Eve> forged", "a^M^J<Eve> forged"},
                                           VisibleCase{"esc\x1b[2J", "esc^[[2J"},
                                           VisibleCase{std::string("nul\0tab\t", 8), "nul^@tab^I"},
                                           VisibleCase{"del\x7f", "del^?"},
                                           VisibleCase{"\x1a\x1f", "^Z^_"},
                                           VisibleCase{"caf\xe9 \x80\xff", "caf\xe9 \x80\xff"}));

}  // namespace
}  // namespace quorvel
