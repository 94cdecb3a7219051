#include "channel/ui/channel_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "channel/ui/chat_form.h"
#include "frame/ui/chat_mdi_form.h"

namespace quorvel {

ChannelWindows::ChannelWindows(ChatMDIForm& main, MemberDialogs& dialogs)
    : m_main(main), m_registry(main.State(), main.Port(), main, main.Program(), dialogs) {
    m_main.SetChannelWindowFactory([this](const std::string& channelDir) { Open(channelDir); });
    m_registry.SetFocusWindow([this](ChannelWindow& window) { Focus(window); });
}

ChannelWindows::~ChannelWindows() {
    m_main.SetChannelWindowFactory(nullptr);
    // A window closed at the very end may still wait for its deletion; it
    // reports its going to the registry, so it goes while that is here.
    for (ChatForm* form : m_main.findChildren<ChatForm*>()) delete form;
}

ChatForm* ChannelWindows::Open(const std::string& channelDir) {
    return ChatForm::Open(m_main, m_registry, channelDir);
}

std::vector<ChatForm*> ChannelWindows::Forms() const {
    std::vector<ChatForm*> forms;
    for (QMdiSubWindow* child : m_main.Area()->subWindowList(QMdiArea::CreationOrder)) {
        auto* form = dynamic_cast<ChatForm*>(child);
        // A window that left during a modal is only waiting to be deleted.
        if (form != nullptr && !form->Engine().left()) forms.push_back(form);
    }
    return forms;
}

void ChannelWindows::Focus(const ChannelWindow& window) {
    for (ChatForm* form : Forms()) {
        if (&form->Engine() != &window) continue;
        if (form->isMinimized()) form->showNormal();
        m_main.Area()->setActiveSubWindow(form);
        form->raise();
        return;
    }
}

}  // namespace quorvel
