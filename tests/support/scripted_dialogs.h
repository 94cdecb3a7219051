#pragma once

// Scripted stand-ins for the dialogs a channel window opens.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "channel/member_dialogs.h"

namespace quorvel::test {

// The kick, withhold and private channel dialogs, answered from a script. Each call is
// recorded with its caption; when the answers run out, the dialog is
// cancelled. onOpen runs while the dialog is up, as a timer would.
class ScriptedDialogs : public MemberDialogs {
  public:
    std::deque<std::optional<KickChoice>> kickAnswers;
    std::deque<std::optional<WithholdMode>> withholdAnswers;
    std::deque<std::optional<PrivateChoice>> privateAnswers;
    int privateOpened = 0;
    std::vector<std::string> captions;
    std::vector<int> kickLevels;
    std::function<void()> onOpen;

    std::optional<KickChoice> AskKick(const std::string& caption, int kickLevel) override {
        captions.push_back(caption);
        kickLevels.push_back(kickLevel);
        if (onOpen) onOpen();
        if (kickAnswers.empty()) return std::nullopt;
        std::optional<KickChoice> answer = kickAnswers.front();
        kickAnswers.pop_front();
        return answer;
    }
    std::optional<WithholdMode> AskWithhold(const std::string& caption) override {
        captions.push_back(caption);
        if (onOpen) onOpen();
        if (withholdAnswers.empty()) return std::nullopt;
        std::optional<WithholdMode> answer = withholdAnswers.front();
        withholdAnswers.pop_front();
        return answer;
    }
    std::optional<PrivateChoice> AskPrivate(UserPort& /*port*/,
                                            TextEncoding /*encoding*/) override {
        ++privateOpened;
        if (onOpen) onOpen();
        if (privateAnswers.empty()) return std::nullopt;
        std::optional<PrivateChoice> answer = privateAnswers.front();
        privateAnswers.pop_front();
        return answer;
    }
};

}  // namespace quorvel::test
