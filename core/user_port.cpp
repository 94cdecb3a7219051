/*
 * Default behaviour for a port, built on the ShowMessage and AskText that it has to supply itself.
 */
#include "core/user_port.h"

#include "core/text/unsendable_text.h"

namespace quorvel {

void UserPort::TellUnsendable(const std::vector<char32_t>& characters) {
    std::vector<std::string> codes;
    codes.reserve(characters.size());
    for (char32_t character : characters) codes.push_back(CharacterCode(character));
    // With only an Ok button the answer tells nothing, so it is dropped.
    static_cast<void>(ShowMessage(UnsendableMessage(codes), kUnsendableTitle,
                                  MessageIcon::Exclamation, MessageButtons::Ok));
}

std::optional<std::string> UserPort::AskAnswer(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText,
                                               QuestionKind /*kind*/) {
    // The kind is ignored, and nullopt leaves the typing unmasked.
    return AskText(prompt, title, defaultText, std::nullopt);
}

}  // namespace quorvel
