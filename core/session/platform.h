#pragma once

// What differs between the two builds: the platform label and how the network
// user name is found. The entry point of each build fills one of these.

#include <functional>
#include <string>
#include <vector>

namespace quorvel {

struct NetUser {
    std::string name;         // empty when no network answered
    std::string networkType;  // "Default", or the network that answered
};

struct Platform {
    std::string label;  // "Win32" or "Win16"
    std::function<NetUser()> netUserName;
};

// The login name of this process's user, the same for every copy a person runs.
std::string ProcessLoginName();

// Asks the networks of the 16-bit build in turn. Each provider answers with a
// user name or nothing; the first that answers wins and names the network.
struct NetworkProvider {
    std::string networkType;
    std::function<bool()> present;  // is its driver loaded?
    std::function<std::string()> userName;
};
NetUser AskProviders(const std::vector<NetworkProvider>& providers);

Platform Win32Platform();
Platform Win16Platform();

}  // namespace quorvel
