#pragma once

// What the engine asks of the person in front of the program. Widgets
// implement it; tests fake it. Every call is modal: it returns when the person
// has answered.

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/text/text_encoding.h"

namespace quorvel {

enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };
// What the answer to a one-line question names. A directory can be picked from the disk
// instead of typed, where the port has a way to show one.
enum class QuestionKind { Text, Directory };

class UserPort {
  public:
    virtual ~UserPort() = default;

    // The one-line prompt dialog. No value means the person cancelled (or
    // closed the dialog). passwordChar, when set, masks what is typed.
    virtual std::optional<std::string> AskText(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText,
                                               std::optional<char> passwordChar) = 0;

    // The same prompt for an answer of the given kind. A port with nothing
    // better to offer for a directory asks for it as plain text.
    virtual std::optional<std::string> AskAnswer(const std::string& prompt,
                                                 const std::string& title,
                                                 const std::string& defaultText, QuestionKind kind);

    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                      MessageIcon icon, MessageButtons buttons) = 0;

    virtual void Beep() = 0;

    // Typed text held characters the chat cannot carry (given once each, in
    // the order typed), and was refused. Named by their codes here; a port
    // that can show them as well does.
    virtual void TellUnsendable(const std::vector<char32_t>& characters);

    // The kick notice: shows the kick text, counts down and closes by itself.
    virtual void ShowKickNotice(const std::string& kickText) = 0;

    virtual void SetClipboardText(const std::string& text) = 0;

    // Sign-on tells the port the chat root's encoding as soon as it has read
    // it: every text asked for or shown from then on is in it. A port that
    // handles only bytes has nothing to do.
    virtual void UseTextEncoding(TextEncoding /*encoding*/) {}

    // Local wall-clock time, for the join log.
    virtual std::tm LocalTime() = 0;

    // A clock that only moves forward, for how long the engine has been busy
    // in one go (the receive loop hands the window back after a while).
    virtual std::chrono::steady_clock::time_point SteadyNow() = 0;

    // Lets the rest of the program run for about the given time while the
    // engine waits for another copy (a retry loop on a file in use). The
    // engine never sleeps on its own: this is its only wait.
    virtual void Pause(std::chrono::milliseconds pause) = 0;
};

}  // namespace quorvel
