/*
 * Stands in for the user with queues that a test fills beforehand: a prompt or message is recorded
 * first and then takes the front entry of its queue, or a fixed answer once that queue is empty,
 * so no call waits.
 */
#include "tests/support/fake_port.h"

namespace quorvel::test {

FakePort::FakePort() {
    // 5 March 2026, 14:07:09: a PM time with single-digit parts shows padding.
    now.tm_year = 126;
    // Months count from 0 and years from 1900, so 2 is March and 126 is 2026.
    now.tm_mon = 2;
    now.tm_mday = 5;
    now.tm_hour = 14;
    now.tm_min = 7;
    now.tm_sec = 9;
}

std::optional<std::string> FakePort::AskText(const std::string& prompt, const std::string& title,
                                             const std::string& defaultText,
                                             std::optional<char> passwordChar) {
    asked.push_back({prompt, title, defaultText, passwordChar});
    if (textAnswers.empty()) return std::nullopt;
    auto answer = textAnswers.front();
    textAnswers.pop_front();
    return answer;
}

std::optional<std::string> FakePort::AskAnswer(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText, QuestionKind kind) {
    auto answer = AskText(prompt, title, defaultText, std::nullopt);
    // AskText has just added its record, even for a cancelled prompt, so the last one belongs to
    // this question.
    asked.back().kind = kind;
    return answer;
}

MessageAnswer FakePort::ShowMessage(const std::string& text, const std::string& title,
                                    MessageIcon icon, MessageButtons buttons) {
    messages.push_back({text, title, icon, buttons});
    // A message with only an OK button takes nothing from the queue, so the scripted answers stay
    // in step with the real questions.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (questionAnswers.empty()) return MessageAnswer::Yes;
    auto answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

}  // namespace quorvel::test
