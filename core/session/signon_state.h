#pragma once

// Who this copy is, from the claim of the nickname to sign-off. One instance
// per signed-on copy; passed to whatever needs it, so several copies can live
// in one test process.

#include <string>

#include "core/session/rights.h"
#include "core/text/text_encoding.h"
#include "store/store.h"

namespace quorvel {

struct SignOnState {
    std::string platformLabel;         // "Win32" or "Win16"
    std::string programDir;            // ends with a separator
    std::string chatRoot;              // ends with a separator
    std::string dataDir;               // chat root's DATA directory, ends with a separator
    std::string adminFile;             // the chat root's QUORVEL.INI
    std::string personalSettingsFile;  // DATA/<first 8 of login name, upper case>.INI
    std::string userName;              // network name + " (" + label + ")" after the claim
    std::string loginName;             // network name up to its first "."
    std::string networkType;           // "Default" or the network that answered
    UserRights rights;
    std::string rightsText;
    // The root's text encoding, from "[Text] Encoding" at sign-on; every
    // conversion between its bytes and shown text uses it.
    TextEncoding encoding = TextEncoding::kWindows1252;
    std::string nickname;
    std::string personalMailboxName;  // NICKFILE.CMM, fixed at sign-on
    FileHandle personalMailbox;       // held shared until sign-off
    bool signedOn = false;

    // Takes newNickname and writes it into the mailbox header, where the
    // lobby and every member list read it. False when the header will not
    // take it: the old name stays, on disk too as far as the file lets.
    [[nodiscard]] bool TakeNickname(const std::string& newNickname);
    // True from the claim of the nickname until its mailbox is let go.
    [[nodiscard]] bool HoldsNickname() const { return personalMailbox.isOpen(); }
    // Sign-off's first step: the copy stops being signed on and lets its
    // mailbox go, so the file can be removed. False when it was not
    // signed on, and nothing is done.
    [[nodiscard]] bool LetGoOfMailbox();
};

}  // namespace quorvel
