// Records in files and their delivery to mailboxes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "store/store.h"
#include "tests/support/child_process.h"
#include "tests/support/number_text.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

// Checks length-prefixed records first through FileHandle calls and then through DeliverRecord,
// which finds a mailbox by name below a data directory. The fixture keeps TALK.CMM open in a fresh
// chat root; its tests put bytes there through m_file, a delivery or WriteBytes, and read them
// back through a second handle with its own position. Expected file contents are built with
// Record(), so a stray byte fails the comparison. The delivery tests build their own roots and
// look at what is on disk as well as at the returned Delivery. The last two race deliveries
// against a renaming thread and against each other in child processes.
class RecordFile : public ::testing::Test {
  protected:
    // This open creates the file. The mode has to be a shared one, because m_file stays open while
    // Reader() and DeliverRecord open the same path.
    void SetUp() override { ASSERT_EQ(OpenFile(m_path, OpenMode::SharedReadWrite, m_file), kOk); }
    // The new handle starts at position 0 however far m_file has written. EXPECT is used because
    // ASSERT cannot return from a function that gives back a value.
    FileHandle Reader() {
        FileHandle reader;
        EXPECT_EQ(OpenFile(m_path, OpenMode::SharedReadWrite, reader), kOk);
        return reader;
    }
    // Must stay declared ahead of m_path, which is initialised from it. Members are destroyed in
    // reverse order, so m_file closes before the root goes.
    TempChatRoot m_root;
    const std::string m_path = m_root.data("TALK.CMM");
    FileHandle m_file;
};

// Takes WithParamInterface rather than TestWithParam, since RecordFile already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class RoundTrip : public RecordFile, public ::testing::WithParamInterface<std::string> {};

TEST_P(RoundTrip, WritesOneRecordAndReadsItBackWhole) {
    const std::string& text = GetParam();
    ASSERT_EQ(WriteRecord(m_file, text), kOk);
    // One length byte comes before the text, so 255 characters leave the handle at 256.
    EXPECT_EQ(m_file.position(), static_cast<std::int64_t>(text.size() + 1));
    ASSERT_EQ(WriteRecord(m_file, "next"), kOk);
    EXPECT_EQ(ReadBytes(m_path), Record(text) + Record("next"));

    FileHandle reader = Reader();
    EXPECT_EQ(ReadRecord(reader), text);
    EXPECT_EQ(ReadRecord(reader), "next");
    // The 5 is the length byte and four characters of "next".
    EXPECT_EQ(reader.position(), static_cast<std::int64_t>(text.size() + 1 + 5));
}

// The 255-character text is the longest that one length byte can state. The text with NUL bytes is
// built with an explicit size, as it would otherwise end at the first NUL. The last one checks
// that bytes above 0x7f come back unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, RoundTrip,
                         ::testing::Values(std::string("x"), std::string(255, 'L'),
                                           std::string("\x1b"
                                                       "KICK\x1a"
                                                       "TALK.CNL\\BOB.CMM"),
                                           std::string("a\0b\0", 4),
                                           std::string("caf\xe9 \x80\xff", 7)));

// 256 is the first size that does not fit the length byte; cut down to a byte it would become 0
// and read as an empty record. The position stays at 2, the end of "a", so a refused write moves
// nothing.
TEST_F(RecordFile, OverLongTextWritesNothing) {
    ASSERT_EQ(WriteRecord(m_file, "a"), kOk);
    EXPECT_EQ(WriteRecord(m_file, std::string(256, 'L')), EMSGSIZE);
    EXPECT_EQ(WriteRecord(m_file, std::string(1000, 'L')), EMSGSIZE);
    EXPECT_EQ(m_file.position(), 2);
    EXPECT_EQ(ReadBytes(m_path), Record("a"));
}

// ReadRecord gives "" both for a zero-length record and at the end of the data, so only the
// position tells them apart. Here the second read steps over one byte and the fourth stays at 4 +
// 1 + 4 = 9.
TEST_F(RecordFile, ZeroLengthRecordEndsThePassAndTheNextPassGoesOn) {
    ASSERT_EQ(WriteRecord(m_file, "one"), kOk);
    ASSERT_EQ(WriteRecord(m_file, ""), kOk);
    ASSERT_EQ(WriteRecord(m_file, "two"), kOk);

    FileHandle reader = Reader();
    EXPECT_EQ(ReadRecord(reader), "one");
    EXPECT_EQ(ReadRecord(reader), "");
    EXPECT_EQ(ReadRecord(reader), "two");
    EXPECT_EQ(ReadRecord(reader), "");
    EXPECT_EQ(reader.position(), 9);
}

TEST_F(RecordFile, ReadingAtTheEndWaitsThereForTheNextDelivery) {
    FileHandle reader = Reader();
    EXPECT_EQ(ReadRecord(reader), "");
    EXPECT_EQ(reader.position(), 0);

    ASSERT_TRUE(DeliverRecord(m_root.dataDir(), "TALK.CMM", "first").delivered());
    EXPECT_EQ(reader.revalidate(), kOk);
    EXPECT_EQ(ReadRecord(reader), "first");
    EXPECT_EQ(ReadRecord(reader), "");
    EXPECT_EQ(ReadRecord(reader), "");
    // Repeated reads at the end do not move the reader: it stays at 1 + 5 = 6, exactly where the
    // next delivery is appended.
    EXPECT_EQ(reader.position(), 6);

    ASSERT_TRUE(DeliverRecord(m_root.dataDir(), "TALK.CMM", "second").delivered());
    EXPECT_EQ(ReadRecord(reader), "second");
}

TEST_F(RecordFile, HalfWrittenRecordIsReadOnceItIsComplete) {
    ASSERT_EQ(WriteRecord(m_file, "done"), kOk);
    const std::string whole = Record("hello world");
    // The whole record is 12 bytes, so the cuts leave the length byte alone, the length byte with
    // three characters, and everything but the last character.
    for (std::size_t cut : {std::size_t{1}, std::size_t{4}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        WriteBytes(m_path, Record("done") + whole.substr(0, cut));
        FileHandle reader = Reader();
        EXPECT_EQ(ReadRecord(reader), "done");
        EXPECT_EQ(ReadRecord(reader), "");
        // The reader stays on the unfinished record's length byte, just past the 5 bytes of
        // "done". Had it consumed the length, the later read would take text for a length.
        EXPECT_EQ(reader.position(), 5);
        EXPECT_EQ(ReadRecord(reader), "");

        // The reader stays open across this rewrite and must find the completed record without
        // being reopened.
        WriteBytes(m_path, Record("done") + whole);
        EXPECT_EQ(ReadRecord(reader), "hello world");
        EXPECT_EQ(reader.position(), static_cast<std::int64_t>(5 + whole.size()));
    }
}

struct NextRecordCase {
    const char* name;
    std::string bytes;
    // nullopt means that no complete record was there, while "" is a zero-length record that was
    // consumed.
    std::vector<std::optional<std::string>> reads;  // what each read gives, in order
    std::int64_t position;                          // where the reader stands afterwards
};

class NextRecord : public RecordFile, public ::testing::WithParamInterface<NextRecordCase> {};

TEST_P(NextRecord, TellsAnEmptyRecordFromTheEndOfTheData) {
    const NextRecordCase& c = GetParam();
    WriteBytes(m_path, c.bytes);
    FileHandle reader = Reader();
    std::vector<std::optional<std::string>> reads;
    // The expected list also sets how many reads are made, so a trailing nullopt in a case is a
    // real extra read at the end.
    for (std::size_t i = 0; i < c.reads.size(); ++i) reads.push_back(ReadNextRecord(reader));
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(reader.position(), c.position);
}

// The position counts complete records only: two empty ones and "two" give 1 + 1 + 4 = 6, while a
// record cut short leaves the reader at 2, right after "a". "\x05" and "abc" are separate literals
// because a, b and c are hex digits and would be taken into the escape.
INSTANTIATE_TEST_SUITE_P(
    Forms, NextRecord,
    ::testing::Values(
        NextRecordCase{"Nothing", "", {std::nullopt, std::nullopt}, 0},
        NextRecordCase{"ZeroLengthThenText",
                       Record("") + Record("") + Record("two"),
                       {"", "", "two", std::nullopt},
                       6},
        NextRecordCase{"LengthByteAlone", Record("a") + "\x05", {"a", std::nullopt}, 2},
        NextRecordCase{
            "TextCutShort", Record("a") + "\x05" + "abc", {"a", std::nullopt, std::nullopt}, 2},
        NextRecordCase{"ZeroLengthAtTheEnd", Record("a") + Record(""), {"a", "", std::nullopt}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A closed handle reads just like the end of the data; only the write reports an error.
TEST(ReadRecord, ClosedHandleGivesEmptyText) {
    FileHandle closed;
    EXPECT_EQ(ReadRecord(closed), "");
    EXPECT_EQ(ReadNextRecord(closed), std::nullopt);
    EXPECT_EQ(WriteRecord(closed, "x"), EBADF);
}

struct MissingCase {
    const char* name;
    std::vector<std::string> directories;
    std::string mailbox;
};

// Makes gtest show the case name in its messages instead of the raw bytes of the struct.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class MissingMailbox : public ::testing::TestWithParam<MissingCase> {};

// A missing mailbox is not an error: error stays kOk and mailboxMissing is set. A caller that
// looks at error alone would take this for a success, so delivered() is the one to ask.
TEST_P(MissingMailbox, DeliveryCreatesNothing) {
    const MissingCase& c = GetParam();
    TempChatRoot root;
    for (const std::string& dir : c.directories) ASSERT_EQ(MakeDirectory(root.data(dir)), kOk);

    const Delivery delivery = DeliverRecord(root.dataDir(), c.mailbox, "hello");
    EXPECT_EQ(delivery.error, kOk);
    EXPECT_TRUE(delivery.mailboxMissing);
    EXPECT_FALSE(delivery.delivered());
    // Only the directories made above may be there, and the loop below finds each of them still
    // empty, so no mailbox was created at either level.
    EXPECT_EQ(ListNames(root.dataDir(), "", true).size(), c.directories.size());
    for (const std::string& dir : c.directories) {
        EXPECT_TRUE(ListNames(root.data(dir), "", true).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingMailbox,
    ::testing::Values(MissingCase{"Personal", {}, "NOBODY.CMM"},
                      MissingCase{"MemberOfExistingChannel", {"TALK.CNL"}, "TALK.CNL\\BOB.CMM"},
                      MissingCase{"MemberOfMissingChannel", {}, "GONE.CNL\\BOB.CMM"},
                      MissingCase{"ChannelDirectoryItself", {"TALK.CNL"}, "TALK.CNL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeliverRecord, AppendsToTheOwnersHeldMailboxWhateverItsCase) {
    TempChatRoot root;
    ASSERT_EQ(MakeDirectory(root.data("talk.cnl")), kOk);
    FileHandle owner;
    ASSERT_EQ(OpenFile(root.data("talk.cnl/bob.cmm"), OpenMode::WriteEmptyExclusive, owner), kOk);
    // Without the downgrade the owner's exclusive hold would refuse both deliveries with a sharing
    // violation.
    ASSERT_EQ(owner.downgradeToShared(), kOk);

    EXPECT_TRUE(DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM", "<John> hi").delivered());
    EXPECT_TRUE(DeliverRecord(root.dataDir(), "TALK.CNL\\BOB.CMM", "\x1bPING").delivered());
    EXPECT_EQ(ReadBytes(root.data("talk.cnl/bob.cmm")), Record("<John> hi") + Record("\x1bPING"));
    EXPECT_EQ(owner.revalidate(), kOk);
    // The deliveries write through handles of their own, so the owner still stands at 0 and reads
    // both records in order.
    EXPECT_EQ(ReadRecord(owner), "<John> hi");
    EXPECT_EQ(ReadRecord(owner), "\x1bPING");
    // A single entry shows that the upper-case name led to the existing file and did not create a
    // second one beside it.
    EXPECT_EQ(ListNames(root.data("talk.cnl"), "", true), std::vector<std::string>{"bob.cmm"});
}

TEST(DeliverRecord, OverLongTextIsRefusedWithoutWriting) {
    TempChatRoot root;
    WriteBytes(root.data("BOB.CMM"), Record("old"));
    const Delivery delivery = DeliverRecord(root.dataDir(), "BOB.CMM", std::string(256, 'x'));
    EXPECT_EQ(delivery.error, EMSGSIZE);
    EXPECT_FALSE(delivery.delivered());
    EXPECT_EQ(ReadBytes(root.data("BOB.CMM")), Record("old"));
    // One character less is accepted, which places the limit exactly between 255 and 256.
    EXPECT_TRUE(DeliverRecord(root.dataDir(), "BOB.CMM", std::string(255, 'x')).delivered());
}

TEST(DeliverRecord, ExclusivelyHeldMailboxRefusesTheDelivery) {
    TempChatRoot root;
    FileHandle creating;
    ASSERT_EQ(OpenFile(root.data("BOB.CMM"), OpenMode::WriteEmptyExclusive, creating), kOk);
    const Delivery delivery = DeliverRecord(root.dataDir(), "BOB.CMM", "hello");
    EXPECT_EQ(delivery.error, kSharingViolation);
    // A held mailbox has to be told from a missing one, since both leave the text undelivered.
    EXPECT_FALSE(delivery.mailboxMissing);
    EXPECT_EQ(ReadBytes(root.data("BOB.CMM")), "");
}

// Files of the user's own that a planted link or a way up could lead a
// delivery to, with the bytes they hold.
struct Victims {
    TempChatRoot root;
    TempChatRoot elsewhere;
    Victims() {
        WriteBytes(elsewhere.data("BASHRC"), "mine");
        WriteBytes(elsewhere.data("BOB.CMM"), "mine");
        WriteBytes(root.root() + "X.CMM", "mine");
        WriteBytes(root.data("JOHN.CMM"), "");
    }
    // Compares inside EXPECT_TRUE and reports only the size, so that a file filled by thousands of
    // stray records does not flood the output.
    void ExpectUntouched() const {
        for (const std::string& path :
             {elsewhere.data("BASHRC"), elsewhere.data("BOB.CMM"), root.root() + "X.CMM"}) {
            const std::string bytes = ReadBytes(path);
            EXPECT_TRUE(bytes == "mine") << path << " now holds " << bytes.size() << " bytes";
        }
        // NEW.CMM is the target of the dangling link; if it exists, an open went through the link
        // and created it.
        EXPECT_FALSE(std::filesystem::exists(elsewhere.data("NEW.CMM")));
    }
};

struct EscapeCase {
    const char* name;
    // Links below the data directory, each to a name in the other directory.
    std::vector<std::pair<std::string, std::string>> links;
    std::vector<std::string> directories;
    std::string mailbox;
    // A link gives ELOOP; a name that climbs out is refused by its form.
    int error = ELOOP;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.name; }

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, DeliveryThatWouldLeaveTheDataDirectoryWritesNothing) {
    const EscapeCase& c = GetParam();
    Victims victims;
    // Directories come before links because a link may lie inside one of them, as TALK.CNL/BOB.CMM
    // does.
    for (const std::string& dir : c.directories) {
        ASSERT_EQ(MakeDirectory(victims.root.data(dir)), kOk);
    }
    for (const auto& [link, target] : c.links) {
        // An empty target names the other data directory itself, so the whole channel becomes a
        // link. symlink does not need its target to exist, which the dangling case relies on.
        ASSERT_EQ(symlink(victims.elsewhere.data(target).c_str(), victims.root.data(link).c_str()),
                  0);
    }
    const Delivery delivery = DeliverRecord(victims.root.dataDir(), c.mailbox, "<Eve> hi");
    EXPECT_EQ(delivery.error, c.error);
    EXPECT_FALSE(delivery.delivered());
    victims.ExpectUntouched();
    // The same copy still delivers where it should.
    EXPECT_TRUE(DeliverRecord(victims.root.dataDir(), "JOHN.CMM", "<Eve> hi").delivered());
}

// The OtherCase rows plant the link in lower case and deliver to the upper-case name, so the
// lookup that ignores case must refuse links too.
INSTANTIATE_TEST_SUITE_P(
    Cases, Escape,
    ::testing::Values(
        EscapeCase{"LinkedMailbox", {{"BOB.CMM", "BASHRC"}}, {}, "BOB.CMM"},
        EscapeCase{"LinkedMailboxOtherCase", {{"bob.cmm", "BASHRC"}}, {}, "BOB.CMM"},
        EscapeCase{"DanglingLinkedMailbox", {{"BOB.CMM", "NEW.CMM"}}, {}, "BOB.CMM"},
        EscapeCase{"LinkedMemberMailbox",
                   {{"TALK.CNL/BOB.CMM", "BASHRC"}},
                   {"TALK.CNL"},
                   "TALK.CNL\\BOB.CMM"},
        EscapeCase{"MailboxInLinkedChannel", {{"TALK.CNL", ""}}, {}, "TALK.CNL\\BOB.CMM"},
        EscapeCase{"MailboxInLinkedChannelOtherCase", {{"talk.cnl", ""}}, {}, "TALK.CNL\\BOB.CMM"},
        EscapeCase{"Up", {}, {}, "..\\X.CMM", EINVAL},
        EscapeCase{"UpThroughAChannel", {}, {"TALK.CNL"}, "TALK.CNL\\..\\..\\X.CMM", EINVAL}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user swaps a channel directory for a link to his own files and
// back, as fast as he can, while a copy delivers into the channel: no record
// may ever land outside, and every one inside must arrive whole.
TEST(DeliverRecord, ChannelSwappedForALinkMeanwhileWritesNothingOutside) {
    Victims victims;
    const std::string channel = victims.root.data("TALK.CNL");
    const std::string aside = victims.root.data("ASIDE");
    const std::string link = victims.root.data("LINK");
    ASSERT_EQ(MakeDirectory(channel), kOk);
    WriteBytes(channel + "/BOB.CMM", "");
    ASSERT_EQ(symlink(victims.elsewhere.dataDir().c_str(), link.c_str()), 0);

    constexpr int kDeliveries = 5000;
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done) {
            // Each step races the deliveries and the other steps; one that
            // finds its name already gone fails, and the next goes on.
            (void)std::rename(channel.c_str(), aside.c_str());
            (void)std::rename(link.c_str(), channel.c_str());
            (void)std::rename(channel.c_str(), link.c_str());
            (void)std::rename(aside.c_str(), channel.c_str());
        }
    });
    int delivered = 0;
    for (int i = 0; i < kDeliveries; ++i) {
        // A delivery may fail while the channel is swapped away, so only those reported as
        // delivered are counted.
        delivered +=
            DeliverRecord(victims.root.dataDir(), "TALK.CNL\\BOB.CMM", "<Eve> hi").delivered();
    }
    // Must be set before the join, or the swapper would loop for ever. It is tested only between
    // rounds, so the round under way still runs the renames that put the real directory back
    // before the file is read below.
    done = true;
    swapper.join();

    victims.ExpectUntouched();
    std::string expected;
    for (int i = 0; i < delivered; ++i) expected += Record("<Eve> hi");
    // All records are equal, so the comparison checks the count as well: a record lost after being
    // reported, or written by a delivery that reported failure, makes the contents differ.
    EXPECT_TRUE(ReadBytes(channel + "/BOB.CMM") == expected);
}

// Several copies deliver to one mailbox at once: every record must arrive
// whole, none may be lost, and each sender's records keep their order.
TEST(DeliverRecord, ConcurrentDeliveriesNeverInterleave) {
    TempChatRoot root;
    // The mailbox has to exist first, since a delivery never creates one.
    WriteBytes(root.data("BOB.CMM"), "");
    constexpr int kSenders = 4;
    constexpr int kRecords = 200;
    EXPECT_EQ(test::RaceInChildren(
                  kSenders,
                  [&](int sender) {
                      int failures = 0;
                      for (int i = 0; i < kRecords; ++i) {
                          // Lengths vary up to the limit, so a torn
                          // write cannot hide.
                          std::string text = std::to_string(sender) + ":" + std::to_string(i) + ":";
                          // Sender 2 at i = 7 pads with (259 + 22) % 240 = 41 letters 'c'. The
                          // longest text possible is a 6-character prefix and 239 letters, 245 in
                          // all, so none is refused for its length.
                          text.append(static_cast<std::size_t>((i * 37 + sender * 11) % 240),
                                      static_cast<char>('a' + sender));
                          failures += !DeliverRecord(root.dataDir(), "BOB.CMM", text).delivered();
                      }
                      // The outcome goes back as a return value because a gtest expectation that
                      // fails in a child process is not recorded in the parent.
                      return failures == 0;
                  }),
              0);

    FileHandle owner;
    ASSERT_EQ(OpenFile(root.data("BOB.CMM"), OpenMode::SharedReadWrite, owner), kOk);
    std::map<int, int> nextOf;
    int count = 0;
    // No sender writes an empty text, so "" means the end of the data or an unfinished record; the
    // position check after the loop tells which.
    for (std::string text = ReadRecord(owner); !text.empty(); text = ReadRecord(owner)) {
        std::string_view rest = text;
        // rest is a view into text that gets shorter as each part is taken off its front, leaving
        // only the padding for the last comparison.
        const std::optional<int> sentBy = test::TakeNumber<int>(rest);
        ASSERT_TRUE(sentBy && test::TakeText(rest, ":")) << text;
        const std::optional<int> sentAs = test::TakeNumber<int>(rest);
        ASSERT_TRUE(sentAs && test::TakeText(rest, ":")) << text;
        const int sender = *sentBy;
        const int index = *sentAs;
        ASSERT_TRUE(sender >= 0 && sender < kSenders) << text;
        // A sender's entry in the map starts at 0, so its first record must be number 0; a lost,
        // repeated or reordered record shows up as a wrong index.
        EXPECT_EQ(index, nextOf[sender]) << "sender " << sender;
        nextOf[sender] = index + 1;
        // Must stay the same formula as in the sender, since the padding is worked out again from
        // the numbers read.
        const auto padding = static_cast<std::size_t>((index * 37 + sender * 11) % 240);
        EXPECT_EQ(rest, std::string(padding, static_cast<char>('a' + sender)));
        ++count;
    }
    EXPECT_EQ(count, kSenders * kRecords);
    // Bytes left after the last complete record would stop the loop early and show here.
    EXPECT_EQ(owner.position(), owner.size());
}

}  // namespace
}  // namespace quorvel
