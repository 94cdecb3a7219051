#pragma once

// Who this copy is, from the claim of the nickname to sign-off. One instance
// per signed-on copy; passed to whatever needs it, so several copies can live
// in one test process.

#include <string>

#include "core/session/rights.h"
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
    std::string nickname;
    std::string personalMailboxName;  // NICKFILE.CMM, fixed at sign-on
    FileHandle personalMailbox;       // held shared until sign-off
    bool signedOn = false;
};

}  // namespace quorvel
