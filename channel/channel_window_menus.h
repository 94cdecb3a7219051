#pragma once

// The shared menus' hold on one channel window: what they show of it and
// what their Channel and User items do to it, so that the menus know no
// channel window of their own.

#include <memory>
#include <optional>
#include <string>

#include "frame/menu_host.h"

namespace quorvel {

class ChannelWindow;

class ChannelWindowMenus final : public MenuChannel {
  public:
    explicit ChannelWindowMenus(ChannelWindow& window) : m_window(window) {}

    bool beepOnPing() const override;
    void SetBeepOnPing(bool beep) override;
    bool privateTicked() const override;
    MemberItems memberItems() const override;
    std::string channelDir() const override;
    std::optional<std::string> selectedMailbox() const override;

    void Topic() override;
    void Private() override;
    void ClearMessages() override;
    void Ping() override;
    void Whois() override;
    void Kick() override;
    void Withhold() override;
    void Rename() override;

  private:
    ChannelWindow& m_window;
};

// The menus of a channel window, after its load step.
[[nodiscard]] std::unique_ptr<MenuChannel> MenusOf(ChannelWindow& window);

}  // namespace quorvel
