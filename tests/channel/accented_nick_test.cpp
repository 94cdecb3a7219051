// Commands that name a member find the nickname whatever the case of its
// accented letters.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::Record;

// A string rather than a char, so that E + "PING..." in the cases below joins text instead of
// moving a pointer.
const std::string E = test::kEscText;
const std::string S = test::kSubText;

struct AddressCase {
    const char* name;
    std::string line;       // what Ann types
    std::string mailbox;    // whose channel mailbox it must reach, empty for none
    std::string record;     // what arrives there
    std::string shown;      // what Ann's window shows
    std::string whoisText;  // the Whois answer, empty for none
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// AddressCase. Failures then show the case name.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

// Ann shares a channel with Éva, Šárka and Œdipe.
class AccentedNickTest : public ChannelTest, public ::testing::WithParamInterface<AddressCase> {
  protected:
    std::string dir;
    // Owned by the fixture's copies, as window is by its Copy, so neither is deleted here.
    Copy* ann = nullptr;
    ChannelWindow* window = nullptr;

    void SetUp() override {
        ChannelTest::SetUp();
        dir = MakeChannel("General");
        SignOnAs("\xC9va", "eva").Open(dir);
        SignOnAs("\x8A\xE1rka", "sarka").Open(dir);
        // The literal is split because a hex escape takes every hex digit after it: unsplit, the d
        // of "dipe" would join \x8C.
        SignOnAs(
            "\x8C"
            "dipe",
            "oedipe")
            .Open(dir);
        ann = &SignOnAs("Ann", "ann", "1;");
        window = &ann->Open(dir);
        // Everybody and the three others; Ann has no row of her own.
        ASSERT_EQ(window->members().items().size(), 4U);
    }
};

TEST_P(AccentedNickTest, CommandFindsTheMember) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(window->PressEnter(c.line), "");

    // Mailbox names lack the accented letters: Éva has VA.CMM, Šárka RKA.CMM. All three are read
    // each time, so a line reaching the wrong member fails too.
    for (const char* box : {"VA.CMM", "RKA.CMM", "DIPE.CMM"}) {
        const std::string expected = c.mailbox == box ? Record(c.record) : "";
        EXPECT_EQ(DataBytes(dir + "\\" + box), expected) << box;
    }
    EXPECT_EQ(window->messageArea().text(), c.shown);
    if (c.whoisText.empty()) {
        EXPECT_TRUE(ann->port.messages.empty());
    } else {
        // Must be an ASSERT, since the next line indexes the first message.
        ASSERT_EQ(ann->port.messages.size(), 1U);
        EXPECT_EQ(ann->port.messages[0].text, c.whoisText);
    }
}

// Case pairs here lie at different distances: É and é (C9, E9) are 0x20 apart, Š and š (8A, 9A)
// only 0x10, so one fixed offset cannot match them all. The window shows the member's own
// spelling, not the typed one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccentedNickTest,
    ::testing::Values(AddressCase{"MsgInSmallLetters", "/msg \xE9va hi", "VA.CMM", "*Ann* hi",
                                  "> *\xC9va* hi\r\n", ""},
                      AddressCase{"NoticeInCapitals", "/NOTICE \xC9VA hi", "VA.CMM", "*Ann* hi",
                                  "> *\xC9va* hi\r\n", ""},
                      AddressCase{"MsgToCaronLetters", "/msg \x9A\xC1RKA psst", "RKA.CMM",
                                  "*Ann* psst", "> *\x8A\xE1rka* psst\r\n", ""},
                      AddressCase{"PingOfTheLigature",
                                  "/ping \x9C"
                                  "DIPE",
                                  "DIPE.CMM", E + "PINGGENERAL.CNL\\ANN.CMM" + S + "Ann",
                                  "Ping: \x8C"
                                  "dipe\r\n",
                                  ""},
                      AddressCase{"WhoisInSmallLetters", "/whois \xE9va", "", "", "",
                                  "\xC9va's realname is eva (Win32)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
