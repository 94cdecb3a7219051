#include "channel/ui/channel_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "channel/ui/chat_form.h"
#include "core/channel_store.h"
#include "core/signon.h"
#include "core/ui/chat_mdi_form.h"
#include "core/ui/codec.h"

namespace quorvel {

ChannelWindows::ChannelWindows(ChatMDIForm& main, MemberDialogs& dialogs)
    : m_main(main), m_dialogs(dialogs) {
    m_main.SetChannelWindowFactory([this](const std::string& channelDir) { Open(channelDir); });
}

ChannelWindows::~ChannelWindows() { m_main.SetChannelWindowFactory(nullptr); }

ChatForm* ChannelWindows::Open(const std::string& channelDir) {
    return ChatForm::Open(m_main, *this, channelDir);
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

bool ChannelWindows::FocusOtherWindowWithCaption(const std::string& caption, const void* self) {
    for (QMdiSubWindow* child : m_main.Area()->subWindowList(QMdiArea::CreationOrder)) {
        auto* form = dynamic_cast<ChatForm*>(child);
        if (form != nullptr && (&form->Engine() == self || form->Engine().left())) continue;
        if (ToBytes(child->windowTitle()) != caption) continue;
        if (child->isMinimized()) child->showNormal();
        m_main.Area()->setActiveSubWindow(child);
        child->raise();
        return true;
    }
    return false;
}

void ChannelWindows::JoinChannelByName(const std::string& longName) {
    std::string dirName;
    std::string name = longName;
    JoinChannel(m_main.State().dataDir, dirName, name, m_main.Port(), m_main);
}

void ChannelWindows::ChangeNickname(const std::string& proposal) {
    ChangeNick(m_main.State(), m_main.Port(), proposal, [this](const std::string& oldNick) {
        for (ChatForm* form : Forms()) form->Engine().SetPendingRenameFrom(oldNick);
    });
}

}  // namespace quorvel
