#pragma once

// A user port that answers from a script and records what the engine showed.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/user_port.h"

namespace quorvel::test {

struct ShownMessage {
    std::string text;
    std::string title;
    MessageIcon icon;
    MessageButtons buttons;
};

struct AskedText {
    std::string prompt;
    std::string title;
    std::string defaultText;
    std::optional<char> passwordChar;
    QuestionKind kind = QuestionKind::Text;
};

class FakePort : public UserPort {
  public:
    // Answers for AskText in order; std::nullopt is a cancel. When they run
    // out, every further prompt is cancelled.
    std::deque<std::optional<std::string>> textAnswers;
    // Answers for Yes/No questions in order; when they run out, Yes.
    std::deque<MessageAnswer> questionAnswers;

    std::vector<AskedText> asked;
    std::vector<ShownMessage> messages;
    std::vector<std::string> kickNotices;
    std::vector<std::string> clipboard;
    int beeps = 0;
    int turns = 0;
    std::chrono::milliseconds paused{0};
    std::tm now{};
    // The steady clock stands still unless a test lets every reading of it
    // move it on by steadyStep.
    std::chrono::steady_clock::time_point steadyNow{};
    std::chrono::nanoseconds steadyStep{0};

    FakePort();

    std::optional<std::string> AskText(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText,
                                       std::optional<char> passwordChar) override;
    // Answered from the same script as AskText; the kind is recorded.
    std::optional<std::string> AskAnswer(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText,
                                         QuestionKind kind) override;
    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    void Beep() override { ++beeps; }
    void ShowKickNotice(const std::string& kickText) override { kickNotices.push_back(kickText); }
    void SetClipboardText(const std::string& text) override { clipboard.push_back(text); }
    std::tm LocalTime() override { return now; }
    std::chrono::steady_clock::time_point SteadyNow() override {
        steadyNow += steadyStep;
        return steadyNow;
    }
    // Passes the time without sleeping, so a retry loop that gives up after
    // two seconds takes none.
    void Pause(std::chrono::milliseconds pause) override {
        ++turns;
        paused += pause;
    }
};

}  // namespace quorvel::test
