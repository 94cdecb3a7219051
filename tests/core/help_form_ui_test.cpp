/*
 * Opens the help form through ShowHelpFile or ShowHelpContents and judges it by the text, cursor
 * and formats of its browser. The form tests share a fixture whose visible owner widget is the
 * parent of the help windows, so HelpWindows finds them among its direct children and their number
 * shows whether a window was reused, closed or opened anew. Closing a form only queues its
 * deletion, so a test must deliver the DeferredDelete events before it counts again. The path test
 * needs no widget at all.
 */
#include "core/ui/help_form.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <filesystem>
#include <functional>
#include <string>

#include "core/settings/help_file.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

// Looks at direct children only, so a form parented to some widget inside the owner would not be
// counted.
QList<HelpForm*> HelpWindows(QWidget& owner) {
    return owner.findChildren<HelpForm*>(QString(), Qt::FindDirectChildrenOnly);
}

// Plain text drops the markup of a page read as HTML, so tags left in the result mean that the
// file was taken as plain text.
QString Shown(HelpForm* form) { return form->Browser()->toPlainText(); }

// A directory with or without its final slash gives the same path, and the root does not turn into
// "//Quorvel.hlp".
TEST(HelpFilePathTest, IsBesideTheProgram) {
    EXPECT_EQ(HelpFilePath("/opt/quorvel"), "/opt/quorvel/Quorvel.hlp");
    EXPECT_EQ(HelpFilePath("/opt/quorvel/"), "/opt/quorvel/Quorvel.hlp");
    EXPECT_EQ(HelpFilePath("/"), "/Quorvel.hlp");
}

class HelpFormTest : public ::testing::Test {
  protected:
    test::TempChatRoot dir;  // any fresh directory will do
    QWidget owner;

    void SetUp() override { owner.show(); }
    // The list is a snapshot, so deleting a form, which removes it from the owner's children, does
    // not disturb the walk. A form already closed and flushed is no longer in it and is not
    // deleted twice.
    void TearDown() override { qDeleteAll(HelpWindows(owner)); }
};

TEST_F(HelpFormTest, OneWindowBesideTheChatThatComesBackToTheContents) {
    const std::string path = dir.root() + "Quorvel.hlp";
    test::WriteBytes(path,
                     "<html><body><h1>Topics</h1><p>Line one</p>"
                     "<p><a href=\"#far\">down</a></p><h2><a name=\"far\"></a>Far</h2>"
                     "</body></html>");
    // Lives on the stack and ends with the test body, before the fixture's owner, so it leaves its
    // parent in time and is not deleted by it.
    QWidget child(&owner);

    // Asked first from a nested widget and then from its window: both requests must end in one
    // form that belongs to the window.
    ShowHelpFile(&child, QString::fromStdString(path));
    ShowHelpFile(&owner, QString::fromStdString(path));

    QList<HelpForm*> windows = HelpWindows(owner);
    ASSERT_EQ(windows.size(), 1);
    HelpForm* form = windows[0];
    EXPECT_TRUE(form->isVisible());
    // Having a parent does not make the form an embedded widget, and not being modal leaves the
    // chat usable while help is open.
    EXPECT_TRUE(form->isWindow());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(form->windowIcon().isNull());
    // Read as HTML although the name does not say so: no tags show.
    EXPECT_TRUE(Shown(form).contains("Topics"));
    EXPECT_TRUE(Shown(form).contains("Line one"));
    EXPECT_FALSE(Shown(form).contains("<h1>"));

    // Read on to the end; asking again starts from the top once more.
    form->Browser()->moveCursor(QTextCursor::End);
    ShowHelpFile(&owner, QString::fromStdString(path));
    EXPECT_EQ(form->Browser()->textCursor().position(), 0);

    form->close();
    // No event loop runs here, so the queued deletion has to be delivered by hand. After this line
    // form dangles.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(HelpWindows(owner).isEmpty());
    ShowHelpFile(&owner, QString::fromStdString(path));
    EXPECT_EQ(HelpWindows(owner).size(), 1);
}

struct CloseCase {
    // Also becomes the end of the test's name, so it may hold letters, digits and underscores but
    // no blanks.
    const char* name;
    std::function<void(HelpForm*)> close;
};

// HelpFormTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class HelpFormCloseTest : public HelpFormTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HelpFormCloseTest, ClosesAsAReadWindowDoes) {
    const QString path = QString::fromStdString(dir.root() + "Quorvel.hlp");
    test::WriteBytes(path.toStdString(), "<html><body><p>Help</p></body></html>");
    ShowHelpFile(&owner, path);
    ASSERT_EQ(HelpWindows(owner).size(), 1);
    HelpForm* form = HelpWindows(owner)[0];
    QApplication::setActiveWindow(form);
    // Stops here when the window does not become active in time, before any input is sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));

    GetParam().close(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(HelpWindows(owner).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HelpFormCloseTest,
    ::testing::Values(CloseCase{"CloseButton",
                                [](HelpForm* form) {
                                    auto* close = form->findChild<QPushButton*>("CmdClose");
                                    // ASSERT leaves only this lambda. It keeps the click off a
                                    // null button, and the test body then also fails on the window
                                    // still open.
                                    ASSERT_NE(close, nullptr);
                                    EXPECT_EQ(close->text(), "C&lose");
                                    QTest::mouseClick(close, Qt::LeftButton);
                                }},
                      CloseCase{"Escape",
                                [](HelpForm* form) {
                                    // Sent to the browser, where a reader's focus would be, so the
                                    // key must get from there to the form.
                                    QTest::keyClick(form->Browser(), Qt::Key_Escape);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks the runs of equal format in each block, because being a link is a property of the format
// and cannot be seen in the plain text.
bool ShownAsLink(HelpForm* form) {
    for (QTextBlock block = form->Browser()->document()->begin(); block.isValid();
         block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isAnchor()) return true;
        }
    }
    return false;
}

// A missing file still opens the window, with the message and the path in place of the page.
TEST_F(HelpFormTest, MissingFileIsSaidInTheViewer) {
    const QString path = QString::fromStdString(dir.root() + "Quorvel.hlp");
    ShowHelpFile(&owner, path);
    ASSERT_EQ(HelpWindows(owner).size(), 1);
    HelpForm* form = HelpWindows(owner)[0];
    EXPECT_TRUE(Shown(form).contains("Cannot find the help file"));
    EXPECT_TRUE(Shown(form).contains(path));

    // Once it is there, asking again shows it.
    test::WriteBytes(path.toStdString(), "<html><body><p>Now here</p></body></html>");
    ShowHelpFile(&owner, path);
    EXPECT_EQ(Shown(form).trimmed(), "Now here");
}

// The file went while a link of it was where the reader had clicked.
TEST_F(HelpFormTest, MissingFileMessageIsPlainTextAfterALink) {
    const QString path = QString::fromStdString(dir.root() + "Quorvel.hlp");
    test::WriteBytes(path.toStdString(), "<html><body><a href=\"#x\">x</a></body></html>");
    ShowHelpFile(&owner, path);
    ASSERT_EQ(HelpWindows(owner).size(), 1);
    HelpForm* form = HelpWindows(owner)[0];
    form->Browser()->moveCursor(QTextCursor::Start);
    // The cursor now stands behind the link's single character and carries its format, which text
    // set afterwards could take over.
    form->Browser()->moveCursor(QTextCursor::Right);
    // Proves that the helper sees a link while there is one; without that the last expectation
    // would mean nothing.
    ASSERT_TRUE(ShownAsLink(form));

    std::filesystem::remove(path.toStdString());
    ShowHelpFile(&owner, path);
    EXPECT_TRUE(Shown(form).contains("Cannot find the help file"));
    EXPECT_FALSE(ShownAsLink(form));
}

// The help that ships beside the program tells of every menu item and
// command there is.
class ShippedHelpTest : public HelpFormTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedHelpTest, TellsOf) {
    ShowHelpContents(&owner);
    ASSERT_EQ(HelpWindows(owner).size(), 1);
    const QString text = Shown(HelpWindows(owner)[0]);
    // Checked first so that a missing file is reported as such and not as an item the help leaves
    // out.
    ASSERT_FALSE(text.contains("Cannot find the help file")) << text.toStdString();
    EXPECT_TRUE(text.contains(GetParam())) << GetParam();
}

// The search is for a substring in exact case, so a short item such as "Save" is also met by a
// longer word that holds it.
INSTANTIATE_TEST_SUITE_P(
    Items, ShippedHelpTest,
    ::testing::Values("List Channels", "Exit", "Topic...", "Private...", "Clear messages",
                      "Quit Channel", "Ping", "Whois...", "Kick...", "Withhold...", "Rename...",
                      "Add bot...", "Delete bot", "Change Nick...", "Beep on ping", "Change Fonts",
                      "Edit user rights...", "Cascade", "Tile Horizontally", "Tile Vertically",
                      "Arrange Icons", "Contents...", "About...", "/ME", "/MSG", "/NOTICE", "/PING",
                      "/NICK", "/WHOIS", "/JOIN", "Channel List", "Change password",
                      "Private channel", "Unprivate channel", "Check status", "Withhold person",
                      "Un-withhold person", "Give a Warning", "Kick off this channel",
                      "Over rulings", "Save", "Load", "Reset", "Undo"));

}  // namespace
}  // namespace quorvel
