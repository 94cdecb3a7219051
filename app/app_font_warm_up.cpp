#include "app/app_font_warm_up.h"

#include <QFontDatabase>
#include <QStringList>

#include "channel/ui/channel_windows.h"
#include "dialogs/ui/fonts_form.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/ui/chan_form.h"

namespace quorvel {

// Asking for the families fills the whole database once; a window that asks
// for a font meanwhile waits on the toolkit's own lock instead of filling it
// a second time.
FontDatabaseWarmUp::FontDatabaseWarmUp()
    : m_filler([] { static_cast<void>(QFontDatabase::families()); }) {}

FontDatabaseWarmUp::~FontDatabaseWarmUp() { Wait(); }

void FontDatabaseWarmUp::Wait() {
    if (m_filler.joinable()) m_filler.join();
}

void BuildFirstWindows(ChatMDIForm& main, ChannelWindows& windows, FontDatabaseWarmUp& fonts) {
    // The main window owns the font window until sign-off.
    main.SetFontWindow(new FontsForm(main, windows));
    // The window with its title and its icon (every size, twice, as the
    // toolkit makes a window), unmapped until it is placed and shown.
    static_cast<void>(main.winId());
    fonts.Wait();
    auto* channelList = new ChanForm(main, windows.Registry());
    main.AddChild(channelList);
    main.SetChannelList(channelList);
}

}  // namespace quorvel
