// The font window driven through its real chooser: the font and colour
// dialogs are answered while they are up, and every open window is looked
// at afterwards.
#include "dialogs/ui/fonts_form.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/session/signon.h"
#include "core/settings/ini.h"
#include "core/ui/copy_font_attributes.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/ui/chan_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::FakePort;
using test::Record;
using test::TempChatRoot;
using test::WriteBytes;

// Answers the next modal dialog of type T once it is up.
template <class T>
void WhenUp(std::function<void(T&)> answer) {
    // The timer has no parent, so it lives until it fires on a matching dialog and then deletes
    // itself. It can only fire while an event loop runs, which is the loop a modal dialog spins,
    // so WhenUp has to be called before the action that brings the dialog up.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Both captures are copies, since WhenUp has returned long before the timer first fires.
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // The cast gives null when no modal window is up and also when one of another type is, so
        // waiters for different dialogs can be armed together and each keeps polling until its own
        // type appears.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // Stopped before answering, because an answer may send mouse clicks and process events,
        // and a second tick would answer the same dialog twice. The deletion is deferred because
        // destroying the timer here would destroy this running lambda and its copy of answer.
        timer->stop();
        timer->deleteLater();
        answer(*dialog);
    });
    timer->start();
}

// A face this system has, other than the one every panel starts with.
QString InstalledFace() { return QFontInfo(QFont("DejaVu Serif")).family(); }

// The fields are face, size, bold, italic, underline, strikeout and colour. A panel holding a
// default FontAttributes is saved as exactly this text.
const std::string kStart = "MS Sans Serif;8.25;1;0;0;0;-2147483640";

class FontsFormTest : public ::testing::Test {
  protected:
    // Stops short of opening the font and channel list windows: tests first write settings or
    // change state.encoding, which must be in place before LoadWindows builds the forms that read
    // them.
    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        main = std::make_unique<ChatMDIForm>(state, port);
        windows = std::make_unique<ChannelWindows>(*main, dialogs);
    }

    // Sign-on's order: the font window, then the channel list window.
    void LoadWindows() {
        fonts = new FontsForm(*main, *windows);
        main->SetFontWindow(fonts);
        list = new ChanForm(*main, windows->Registry());
        main->AddChild(list);
        main->SetChannelList(list);
        main->show();
    }

    // Lays down the files of a channel directory, then opens its window. A function that returns a
    // value cannot use ASSERT, so a failure is only recorded here and callers must check for null
    // before using the form.
    ChatForm* OpenChannel(const std::string& dir, const std::string& longName) {
        std::filesystem::create_directory(chat.data(dir));
        WriteBytes(chat.data(dir + "/LONGNAME.ID"), Record(longName));
        // The two zero bytes are built by count, because a string literal converted to std::string
        // would end at its first zero.
        WriteBytes(chat.data(dir + "/INFO.ID"), Record("") + Record("") + std::string(2, '\0'));
        ChatForm* form = windows->Open(dir);
        EXPECT_NE(form, nullptr) << dir;
        return form;
    }

    // Choose has to be called first: this click brings up the modal dialogs, and only the timers
    // armed there answer them. A failed ASSERT leaves this helper but not the test that called it.
    void ClickPanel(int index) {
        auto* panel = fonts->findChild<QLabel*>(QString("PnlFonts_%1").arg(index));
        ASSERT_NE(panel, nullptr);
        QTest::mouseClick(panel, Qt::LeftButton);
    }
    // Button 0 saves the panels to the settings file, 1 loads them back from it, and 2 resets them
    // to the starting font without writing.
    void ClickButton(int index) {
        auto* button = fonts->findChild<QPushButton*>(QString("CmdButton_%1").arg(index));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // The font and colour dialogs answered in turn; a missing answer cancels.
    static void Choose(const std::function<void(QFontDialog&)>& font,
                       const std::function<void(QColorDialog&)>& color) {
        // An empty function stands for cancelling. The function is captured by copy because the
        // dialog comes up after Choose has returned.
        WhenUp<QFontDialog>([font](QFontDialog& dialog) {
            if (!font) return dialog.reject();
            font(dialog);
            dialog.accept();
        });
        // Cancelling the font dialog ends the choice, so no colour dialog follows. A waiter armed
        // anyway would keep polling and could answer a colour dialog meant for a later choice.
        if (font) {
            WhenUp<QColorDialog>([color](QColorDialog& dialog) {
                if (!color) return dialog.reject();
                color(dialog);
                dialog.accept();
            });
        }
    }

    // Reads the file itself and not the form, so a test sees what was really written.
    std::string Stored(const char* key) const {
        return ReadIni("Fonts", key, "", state.personalSettingsFile);
    }

    // Face, size, styles and colour as a control draws them.
    static std::string Drawn(const QWidget* widget) {
        // The family is the name asked for, not the face the system substitutes. An italic red 20
        // point font gives the family followed by " 20 i #ff0000"; styles that are off add
        // nothing.
        const QFont& font = widget->font();
        return font.family().toStdString() + " " +
               QString::number(font.pointSizeF()).toStdString() + (font.bold() ? " b" : "") +
               (font.italic() ? " i" : "") + (font.underline() ? " u" : "") +
               (font.strikeOut() ? " s" : "") + " " +
               widget->palette().color(QPalette::Text).name().toStdString();
    }
    // A control that is not found yields a readable text instead of a null dereference, so the
    // comparison in the test fails with its name.
    static std::string Control(QWidget* window, const char* name) {
        auto* control = window->findChild<QWidget*>(name);
        return control == nullptr ? std::string("missing ") + name : Drawn(control);
    }

    // Members are destroyed in reverse order, so the windows go before the dialogs, sign-on state
    // and port they were built on, and the chat root goes last. Keep that order when adding one.
    TempChatRoot chat;
    FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;
    // Both stay null until LoadWindows, and the fixture never deletes them. The font window is
    // found among the children of main, which therefore owns it.
    FontsForm* fonts = nullptr;
    ChanForm* list = nullptr;
};

// The panel number picks the label PnlFonts_n to click, and key is the setting the same panel is
// saved under.
struct PanelCase {
    const char* name;
    int panel;
    const char* key;
    // Which controls take the panel's font: the channel list window's, then
    // each channel window's.
    std::vector<const char*> listControls;
    std::vector<const char*> channelControls;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one from FontsFormTest.
class FontsFormPanelTest : public FontsFormTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(FontsFormPanelTest, AChoiceReachesEveryOpenWindowAtOnce) {
    const PanelCase& c = GetParam();
    LoadWindows();
    std::vector<ChatForm*> channels = {OpenChannel("GENERAL.CNL", "General"),
                                       OpenChannel("GAMES.CNL", "Games")};
    ASSERT_NE(channels[0], nullptr);
    ASSERT_NE(channels[1], nullptr);
    // One control serves as the baseline for all of them, which works because every panel starts
    // with the same font.
    const std::string before = Control(list, "TxtSend");
    const int rowHeight = list->findChild<QTableWidget*>("GrdChanls")->rowHeight(0);

    Choose(
        [](QFontDialog& dialog) {
            QFont font(InstalledFace());
            font.setPointSizeF(20);
            font.setItalic(true);
            dialog.setCurrentFont(font);
        },
        [](QColorDialog& dialog) { dialog.setCurrentColor(QColor(255, 0, 0)); });
    ClickPanel(c.panel);

    // Written the way Drawn writes it. There is no " b" although the panel started bold, so the
    // chosen font must replace the old styles and not add to them.
    const std::string chosen = InstalledFace().toStdString() + " 20 i #ff0000";
    auto expect = [&](QWidget* window, const std::vector<const char*>& taking,
                      const std::vector<const char*>& all) {
        for (const char* name : all) {
            // The string_view makes this compare the text of the names; two const char pointers
            // would be compared by address.
            const bool takes =
                std::find(taking.begin(), taking.end(), std::string_view(name)) != taking.end();
            EXPECT_EQ(Control(window, name), takes ? chosen : before)
                << window->windowTitle().toStdString() << " " << name;
        }
    };
    // The full list of controls is passed as well, so those outside the panel must still look as
    // before. For the Mess panel no control of the list window may change.
    expect(list, c.listControls, {"GrdChanls", "TxtSend", "LstNames"});
    for (ChatForm* channel : channels) {
        expect(channel, c.channelControls, {"TxtRecv", "LstNames", "TxtSend"});
    }
    if (c.panel == 0) {
        EXPECT_GT(list->findChild<QTableWidget*>("GrdChanls")->rowHeight(0), rowHeight);
    }
    // A window opened later takes the same fonts.
    ChatForm* later = OpenChannel("LATER.CNL", "Later");
    ASSERT_NE(later, nullptr);
    expect(later, c.channelControls, {"TxtRecv", "LstNames", "TxtSend"});

    // Saved only now, after the later window was checked, so that window cannot have got its fonts
    // from the settings file.
    ClickButton(0);
    // Bold is 0, italic is 1, and pure red is stored as 255, which puts red in the lowest byte of
    // the colour.
    EXPECT_EQ(Stored(c.key), InstalledFace().toStdString() + ";20;0;1;0;0;255");
}

INSTANTIATE_TEST_SUITE_P(
    Panels, FontsFormPanelTest,
    ::testing::Values(PanelCase{"Chan", 0, "ChanFont", {"GrdChanls"}, {}},
                      PanelCase{"Text", 1, "TextFont", {"TxtSend"}, {"TxtSend"}},
                      PanelCase{"Mess", 2, "MessFont", {}, {"TxtRecv"}},
                      PanelCase{"Name", 3, "NameFont", {"LstNames"}, {"LstNames"}}),
    [](const auto& info) { return std::string(info.param.name); });

class FontsFormCancelTest : public FontsFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FontsFormCancelTest, CancellingEitherDialogChangesNothing) {
    // Values unlike the starting font, written before the windows load, so that falling back to
    // the defaults would show up as a change too.
    ASSERT_EQ(WriteIni("Fonts", "MessFont", "Arial;11;0;0;1;0;128", state.personalSettingsFile), 0);
    LoadWindows();
    ChatForm* channel = OpenChannel("GENERAL.CNL", "General");
    ASSERT_NE(channel, nullptr);
    const std::string before = Control(channel, "TxtRecv");
    const FontAttributes panel = fonts->PanelFont(FontPanel::Mess);

    const bool atColor = GetParam();
    // Left empty, it makes Choose reject the font dialog; filled in, the font is accepted and the
    // colour dialog is rejected. The new font set below would show if it were applied before the
    // colour was settled.
    std::function<void(QFontDialog&)> font;
    if (atColor) {
        font = [](QFontDialog& dialog) {
            // The dialog starts from the panel's font.
            EXPECT_EQ(dialog.currentFont().pointSizeF(), 11);
            EXPECT_TRUE(dialog.currentFont().underline());
            dialog.setCurrentFont(QFont(InstalledFace(), 30));
        };
    }
    Choose(font, nullptr);
    ClickPanel(2);

    EXPECT_EQ(fonts->PanelFont(FontPanel::Mess), panel);
    EXPECT_EQ(Control(channel, "TxtRecv"), before);
    EXPECT_EQ(Stored("MessFont"), "Arial;11;0;0;1;0;128");
}

INSTANTIATE_TEST_SUITE_P(Steps, FontsFormCancelTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AtColor" : "AtFont"; });

TEST_F(FontsFormTest, AFaceThisSystemLacksKeepsItsNameThroughAChoiceAndSave) {
    // QFontInfo names the face really used. If that is the one asked for, nothing is substituted
    // and the case has nothing to show.
    if (QFontInfo(QFont("MS Sans Serif")).family() == "MS Sans Serif") {
        GTEST_SKIP() << "this system has the face";
    }
    LoadWindows();
    ChatForm* channel = OpenChannel("GENERAL.CNL", "General");
    ASSERT_NE(channel, nullptr);
    // Drawn with the nearest face, asked for by the stored name.
    auto* messages = channel->findChild<QWidget*>("TxtRecv");
    EXPECT_EQ(messages->font().family(), "MS Sans Serif");
    EXPECT_FALSE(messages->fontInfo().family().isEmpty());

    // The dialogs accepted as they came up, but for bold turned off.
    Choose(
        [](QFontDialog& dialog) {
            // The plain style picked in the style list, as a person does.
            const QStringList plainNames{"Book", "Regular", "Normal", "Roman", "Medium"};
            // Goes through every list in the dialog, since the name of the plain style depends on
            // the face, and clicks the first matching row of each.
            for (QAbstractItemView* list : dialog.findChildren<QAbstractItemView*>()) {
                const QAbstractItemModel* model = list->model();
                for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
                    const QModelIndex index = model->index(row, 0);
                    if (!plainNames.contains(index.data().toString())) continue;
                    // Scrolled into view first, because visualRect is relative to the viewport and
                    // a row outside it could not be clicked.
                    list->scrollTo(index);
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualRect(index).center());
                    break;
                }
            }
            EXPECT_FALSE(dialog.currentFont().bold());
        },
        [](QColorDialog&) {});
    ClickPanel(2);
    ClickButton(0);

    // Only the bold field differs from kStart. The missing face keeps its name, and 8.25 is not
    // rounded to a size from the list.
    EXPECT_EQ(Stored("MessFont"), "MS Sans Serif;8.25;0;0;0;0;-2147483640");
    EXPECT_EQ(Stored("ChanFont"), kStart);
}

// On a root kept in UTF-8 the personal settings file on it holds a face's
// name in UTF-8: a window asks for that face by its real name, and a choice
// that leaves the face alone saves the same bytes back.
TEST_F(FontsFormTest, OnAUtf8RootAFaceNameIsReadAndSavedInUtf8) {
    const std::string face = "Schrift \xce\xa9";  // Schrift Ω, which Windows-1252 lacks
    // Set before LoadWindows, so the forms already read the name as UTF-8.
    state.encoding = TextEncoding::kUtf8;
    ASSERT_EQ(WriteIni("Fonts", "MessFont", face + ";9;0;0;0;0;0", state.personalSettingsFile),
              kOk);
    LoadWindows();
    ChatForm* channel = OpenChannel("GENERAL.CNL", "General");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->findChild<QWidget*>("TxtRecv")->font().family(),
              QString::fromUtf8(face.c_str()));

    Choose([](QFontDialog&) {}, [](QColorDialog&) {});
    ClickPanel(2);
    ClickButton(0);
    EXPECT_EQ(Stored("MessFont"), face + ";9;0;0;0;0;0");
}

TEST_F(FontsFormTest, ABoldPanelComesUpBoldAndOkWithNothingChangedKeepsIt) {
    LoadWindows();
    bool shownBold = false;
    // Capturing by reference is sound because the dialog is answered during ClickPanel, while
    // shownBold is still in scope.
    Choose([&shownBold](QFontDialog& dialog) { shownBold = dialog.currentFont().bold(); },
           [](QColorDialog&) {});
    ClickPanel(2);
    ClickButton(0);

    EXPECT_TRUE(shownBold) << "the dialog offered a bold panel as Normal";
    EXPECT_EQ(fonts->PanelFont(FontPanel::Mess), FontAttributes{});
    EXPECT_EQ(Stored("MessFont"), kStart);
}

// The dialog lists whole points; the panel holds 8.25. Picking 8 in the
// list, even though it is the size shown, is a choice of 8.
TEST_F(FontsFormTest, ASizePickedInTheListIsKeptHoweverNearTheOldOne) {
    LoadWindows();
    Choose(
        [](QFontDialog& dialog) {
            for (QAbstractItemView* list : dialog.findChildren<QAbstractItemView*>()) {
                const QAbstractItemModel* model = list->model();
                for (int row = 0; model != nullptr && row < model->rowCount(); ++row) {
                    const QModelIndex index = model->index(row, 0);
                    if (index.data().toString() != "8") continue;
                    list->scrollTo(index);
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualRect(index).center());
                }
            }
        },
        [](QColorDialog&) {});
    ClickPanel(2);
    ClickButton(0);

    // Compared exactly: treating 8 as near enough to 8.25 to be no change would leave the old size
    // in the panel.
    EXPECT_EQ(fonts->PanelFont(FontPanel::Mess).FontSize, 8.0F);
    EXPECT_EQ(Stored("MessFont"), "MS Sans Serif;8;1;0;0;0;-2147483640");
}

TEST_F(FontsFormTest, SaveSaysSoAndCloseOnlyHidesTheWindow) {
    LoadWindows();
    fonts->show();
    auto* saved = fonts->findChild<QLabel*>("LblSaved");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->text(), "");
    ClickButton(0);
    EXPECT_EQ(saved->text(), "Saved: every window opened from now on takes these fonts.");
    EXPECT_EQ(Stored("MessFont"), kStart);
    // Anything done since, and the word is gone.
    ClickButton(2);
    EXPECT_EQ(saved->text(), "");

    auto* close = fonts->findChild<QPushButton*>("CmdClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "&Close");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(fonts->isVisible());
    // Still found below main, so closing hid the window and did not destroy it.
    EXPECT_EQ(main->findChild<FontsForm*>(), fonts);
}

TEST_F(FontsFormTest, ResetAndLoadReachTheWindowsAndOnlySaveWrites) {
    ASSERT_EQ(WriteIni("Fonts", "NameFont", "Arial;14;0;1;0;0;255", state.personalSettingsFile), 0);
    LoadWindows();
    ChatForm* channel = OpenChannel("GENERAL.CNL", "General");
    ASSERT_NE(channel, nullptr);
    const std::string stored = Control(channel, "LstNames");
    // The names must start out different from the messages, or the equality after the reset would
    // prove nothing.
    EXPECT_NE(stored, Control(channel, "TxtRecv"));

    ClickButton(2);
    // TxtRecv shows the Mess panel, which was never changed, so matching it means the names are
    // back at the starting font.
    EXPECT_EQ(Control(channel, "LstNames"), Control(channel, "TxtRecv"));
    EXPECT_EQ(Control(list, "LstNames"), Control(channel, "TxtRecv"));
    EXPECT_EQ(Stored("NameFont"), "Arial;14;0;1;0;0;255");

    // Loading can bring the stored font back only because the reset left the file alone.
    ClickButton(1);
    EXPECT_EQ(Control(channel, "LstNames"), stored);
    EXPECT_EQ(Control(list, "LstNames"), stored);
}

TEST_F(FontsFormTest, ChangeFontsShowsTheWindowModallyAndClosingOnlyHidesIt) {
    LoadWindows();
    ChatForm* channel = OpenChannel("GENERAL.CNL", "General");
    ASSERT_NE(channel, nullptr);
    for (QWidget* window : std::vector<QWidget*>{list, channel}) {
        auto* item = window->findChild<QAction*>("mnuSettings_2");
        ASSERT_NE(item, nullptr);
        bool shown = false;
        // Armed before the trigger, which does not return until the modal window closes. If the
        // window never came up or had another title, shown would stay false.
        WhenUp<FontsForm>([&shown](FontsForm& form) {
            shown = form.windowTitle() == "Change fonts";
            form.close();
        });
        item->trigger();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(fonts->isHidden());
    }
    // Still loaded, still the fonts' owner.
    EXPECT_EQ(main->findChild<FontsForm*>(), fonts);
    EXPECT_EQ(fonts->PanelFont(FontPanel::Chan), FontAttributes{});
}

}  // namespace
}  // namespace quorvel
