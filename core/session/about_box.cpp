/*
 * Turns the sign-on state into the about box's strings without changing it; the user name loses
 * its platform label on the way.
 */
#include "core/session/about_box.h"

#include "core/text/texts.h"

namespace quorvel {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

std::size_t LastPos(std::string_view text, std::string_view part) {
    if (part.empty()) return 0;
    const std::size_t found = text.rfind(part);
    // Counting from 1 leaves 0 free for "not found": a match at the very start gives 1.
    return found == std::string_view::npos ? 0 : found + 1;
}

std::string NetworkUserName(std::string_view userName) {
    const std::size_t lastSpace = LastPos(userName, " ");
    if (lastSpace == 0) return std::string(userName);
    // The space itself goes too: "ann (Win32)" gives lastSpace 4, so the first 3 characters,
    // "ann", remain.
    return std::string(userName.substr(0, lastSpace - 1));
}

AboutTexts MakeAboutTexts(const SignOnState& state) {
    AboutTexts texts;
    texts.caption = "About Quorvel";
    texts.appName = kProgramName;
    texts.version = std::string("Version ") + QUORVEL_VERSION + " (" + state.platformLabel + ")";
    texts.description = "A chat for the local network";
    texts.lastUpdate = std::string("Last updated ") + QUORVEL_LAST_UPDATE;

    texts.infoCaptions = "Network type: ";
    texts.infoCaptions.append(kLineBreak).append("Your name:");
    texts.infoCaptions.append(kLineBreak).append("Your rights:");

    // Same order as the captions above, since only the line position pairs a value with its
    // caption.
    texts.infoValues = state.networkType;
    texts.infoValues.append(kLineBreak).append(NetworkUserName(state.userName));
    texts.infoValues.append(kLineBreak).append(state.rightsText);
    return texts;
}

}  // namespace quorvel
