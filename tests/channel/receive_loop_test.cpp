// The receive loop of a channel window: one tick over the mailbox, and the
// modals that a tick opens and that must not let it run twice.
#include <gtest/gtest.h>

#include "channel/channel_window.h"
#include "tests/channel/channel_fixture.h"
#include "tests/channel/obeyed_sender.h"

namespace quorvel {
namespace {

using test::ChannelTest;
using test::Copy;
using test::OwnLogin;

const std::string E = test::kEscText;
const std::string S = test::kSubText;
using test::kBobPath;
using test::kSenderRights;
using test::WithReplyPath;

// Bob and Ann sit in one channel, and the tests drive only Ann's window: Send puts records in her
// mailbox, ReceiveTick reads them, and her port's callbacks run code while a modal is up.
class ReceiveTickTest : public ChannelTest {
  protected:
    std::string dir;
    Copy* bob = nullptr;
    Copy* ann = nullptr;
    ChannelWindow* window = nullptr;

    void SetUp() override {
        ChannelTest::SetUp();
        dir = MakeChannel("General");
        // Bob needs the account that runs the test, since an order is refused when its sender's
        // header names a login other than the owner of his files.
        bob = &SignOnAs("Bob", OwnLogin(), kSenderRights);
        bob->Open(dir);
        ann = &SignOnAs("Ann", "ann");
        window = &ann->Open(dir);
    }
    void Send(const std::string& record) {
        // A failed assertion here only returns from Send; the test body still goes on to its next
        // line.
        ASSERT_TRUE(
            DeliverRecord(chat.dataDir(), window->state().MailboxPath, WithReplyPath(record))
                .delivered());
    }
};

// The kick notice runs a nested event loop in which TmrRecv fires again.
TEST_F(ReceiveTickTest, DoesNotRunAgainWhileItsModalIsUp) {
    std::vector<ReceiveOutcome> nested;
    std::vector<std::string> shownDuringModal;
    // This runs inside the outer tick. The inner call must return at once without reading, or
    // "between" would already be in the text saved here.
    ann->port.onKickNotice = [&] {
        nested.push_back(window->ReceiveTick());
        shownDuringModal.push_back(window->messageArea().text());
    };
    Send(E + "KICK1%R" + S + "Bob(1): first");
    Send("<Bob> between");
    Send(E + "KICK1%R" + S + "Bob(1): second");
    Send("<Bob> last");

    // A kick notice ends its tick, so the four records take three ticks: the first kick; "between"
    // and the second kick; then "last".
    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    EXPECT_EQ(nested, std::vector<ReceiveOutcome>{ReceiveOutcome::None});
    EXPECT_EQ(shownDuringModal, std::vector<std::string>{""});
    EXPECT_EQ(window->messageArea().text(), "");
    const std::string answer = test::Record(E + "KREPAnn's kick was successful");
    EXPECT_EQ(DataBytes(kBobPath), answer);

    // The second kick acts only at the next tick, after its own notice.
    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    EXPECT_EQ(ann->port.kickNotices, (std::vector<std::string>{"Bob(1): first", "Bob(1): second"}));
    EXPECT_EQ(window->messageArea().text(), "<Bob> between\r\n");
    EXPECT_EQ(DataBytes(kBobPath), answer + answer);

    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    EXPECT_EQ(window->messageArea().text(), "<Bob> between\r\n<Bob> last\r\n");
    EXPECT_EQ(ann->port.kickNotices.size(), 2U);
}

TEST_F(ReceiveTickTest, MessageBoxOfTheLoopAlsoBlocksANestedTick) {
    // The kick text shows in a box for a user who cannot be kicked.
    ann->state.rights.cantBeKicked = 1;
    int nestedCalls = 0;
    // A nested tick that read the mailbox again could meet the same kick and open a second box,
    // which would raise nestedCalls above 1.
    ann->port.onMessage = [&] {
        ++nestedCalls;
        EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    };
    Send(E + "KICK1%R" + S + "Bob(1): x");
    Send("<Bob> after");

    // Unlike the kick notice, the box doesn't end the tick, so the line after the kick shows in
    // this same run.
    window->ReceiveTick();

    EXPECT_EQ(nestedCalls, 1);
    EXPECT_EQ(window->messageArea().text(), "<Bob> after\r\n");
    EXPECT_EQ(ann->port.messages.size(), 1U);
}

TEST_F(ReceiveTickTest, HighestSeverityCountsForALaterWarning) {
    Send(E + "KICK2%R" + S + "Bob(2): out");
    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::CloseWindow);
    // A warning alone yields None, but the outcome follows the highest kick so far, so the earlier
    // KICK2 still closes the window.
    Send(E + "KICK1%R" + S + "Bob(1): and stay out");
    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::CloseWindow);
    EXPECT_EQ(window->highestKick(), KickSeverity::OffChannel);
}

TEST_F(ReceiveTickTest, WindowThatLeftDuringTheNoticeReadsNoMore) {
    // Leave runs while the tick is still on the stack, so the tick must notice on return that the
    // window has left and not read "after".
    ann->port.onKickNotice = [&] { window->Leave(); };
    Send(E + "KICK1%R" + S + "Bob(1): x");
    Send("<Bob> after");

    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    EXPECT_EQ(window->messageArea().text(), "");
    EXPECT_EQ(window->ReceiveTick(), ReceiveOutcome::None);
    // Leaving removed the member mailbox, and the later tick must not create it again.
    EXPECT_FALSE(FileExists(chat.data(dir + "/ANN.CMM")));
}

TEST_F(ReceiveTickTest, ZeroLengthRecordIsPassedOverWithinTheTick) {
    Send("<Bob> one");
    Send("");
    Send("<Bob> two");

    // An empty record isn't the end of the mailbox: stopping there would leave "two" unshown after
    // this tick.
    window->ReceiveTick();
    EXPECT_EQ(window->messageArea().text(), "<Bob> one\r\n<Bob> two\r\n");
    // The second tick shows that the read position moved past all three records, as nothing is
    // repeated.
    window->ReceiveTick();
    EXPECT_EQ(window->messageArea().text(), "<Bob> one\r\n<Bob> two\r\n");
}

}  // namespace
}  // namespace quorvel
