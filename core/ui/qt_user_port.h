#pragma once

// The person in front of the screen, as the engine sees them: every question
// and message is a real modal window.

#include "core/user_port.h"

class QWidget;

namespace quorvel {

class QtUserPort : public UserPort {
  public:
    std::optional<std::string> AskText(const std::string& prompt, const std::string& title,
                                       const std::string& defaultText,
                                       std::optional<char> passwordChar) override;
    // A directory question gets a Browse button that opens a chooser.
    std::optional<std::string> AskAnswer(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText,
                                         QuestionKind kind) override;
    MessageAnswer ShowMessage(const std::string& text, const std::string& title, MessageIcon icon,
                              MessageButtons buttons) override;
    void Beep() override;
    void TellUnsendable(const std::vector<char32_t>& characters) override;
    void ShowKickNotice(const std::string& kickText) override;
    void SetClipboardText(const std::string& text) override;
    void UseTextEncoding(TextEncoding encoding) override { m_encoding = encoding; }
    std::tm LocalTime() override;
    std::chrono::steady_clock::time_point SteadyNow() override;
    void Pause(std::chrono::milliseconds pause) override;

  protected:
    // Dialogs belong to whichever window the person works in; during sign-on
    // there is none yet and they stand alone.
    virtual QWidget* DialogParent() const;

  private:
    // Asks until the answer holds only characters the chat can carry.
    std::optional<std::string> AskUntilSendable(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText,
                                                std::optional<char> passwordChar,
                                                QuestionKind kind);

    TextEncoding m_encoding = TextEncoding::kWindows1252;
};

}  // namespace quorvel
