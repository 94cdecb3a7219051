// Start-up builds the main window and the font window while a thread fills
// the toolkit's font database, and the channel list once it is filled: the
// fonts the person stored must reach that first list as if nothing had run
// beside it, matched against every face the system has.
#include "app/app_font_warm_up.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QTableWidget>

#include "channel/ui/channel_windows.h"
#include "core/session/signon.h"
#include "core/settings/ini.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/ui/chan_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

TEST(FontWarmUpTest, StoredFontsReachTheFirstChannelList) {
    test::TempChatRoot chat;
    test::FakePort port;
    SignOnState state;
    Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
    ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
    // A face fonts-dejavu-core brings, bold, in blue; and an italic line.
    ASSERT_EQ(WriteIni("Fonts", "ChanFont", "DejaVu Serif;14;1;0;0;0;16711680",
                       state.personalSettingsFile),
              kOk);
    ASSERT_EQ(
        WriteIni("Fonts", "TextFont", "DejaVu Sans Mono;11;0;1;0;0;0", state.personalSettingsFile),
        kOk);

    // As start-up goes about it.
    FontDatabaseWarmUp fonts;
    ChatMDIForm main(state, port);
    test::ScriptedDialogs dialogs;
    ChannelWindows windows(main, dialogs);
    BuildFirstWindows(main, windows, fonts);
    auto* list = main.findChild<ChanForm*>();
    ASSERT_NE(list, nullptr);

    auto* grid = list->findChild<QTableWidget*>("GrdChanls");
    auto* input = list->findChild<QLineEdit*>("TxtSend");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(QFontDatabase::families().contains("DejaVu Serif"));
    const QFontInfo gridFace(grid->font());
    EXPECT_EQ(gridFace.family(), "DejaVu Serif");
    EXPECT_DOUBLE_EQ(grid->font().pointSizeF(), 14.0);
    EXPECT_TRUE(gridFace.bold());
    EXPECT_EQ(grid->palette().color(QPalette::Text), QColor(0, 0, 255));
    const QFontInfo inputFace(input->font());
    EXPECT_EQ(inputFace.family(), "DejaVu Sans Mono");
    EXPECT_TRUE(inputFace.italic());
}

}  // namespace
}  // namespace quorvel
