/*
 * Hands changed fonts to the windows that show them: the channel list, if there is one, and each
 * channel window whose engine state names the given directory.
 */
#include "dialogs/ui/qt_font_targets.h"

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "frame/ui/chat_mdi_form.h"
#include "lobby/ui/chan_form.h"

namespace quorvel {

void QtFontTargets::ApplyToChannelList(const FontAttributes& grid, const FontAttributes& input,
                                       const FontAttributes& names) {
    // There is none yet while sign-on loads the font window.
    if (auto* list = dynamic_cast<ChanForm*>(m_main.ChannelList())) {
        list->ApplyFonts(grid, input, names);
    }
}

void QtFontTargets::ApplyToChannelWindow(const std::string& channelDir,
                                         const FontAttributes& messages,
                                         const FontAttributes& names, const FontAttributes& input) {
    for (ChatForm* form : m_windows.Forms()) {
        // The comparison is exact, so another case or a missing trailing backslash matches no
        // window.
        if (form->Engine().state().ChannelDir == channelDir)
            form->ApplyFonts(messages, names, input);
    }
}

}  // namespace quorvel
