#include "core/session/platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/text/texts.h"

namespace quorvel {

std::string ProcessLoginName() {
    // The account the process runs under is the same for every copy a person
    // starts, whatever terminal or desktop started it.
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(4096);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return found->pw_name;
    }
    for (const char* variable : {"LOGNAME", "USER"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

namespace {

std::string TrimmedName(std::string name) {
    // A network answer ends at its first NUL and carries no surrounding spaces.
    auto nul = name.find('\0');
    if (nul != std::string::npos) name.resize(nul);
    auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    auto last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

}  // namespace

NetUser AskProviders(const std::vector<NetworkProvider>& providers) {
    for (const auto& provider : providers) {
        if (provider.present && !provider.present()) continue;
        std::string name = provider.userName ? TrimmedName(provider.userName()) : std::string();
        if (!name.empty()) return {name, provider.networkType};
    }
    return {"", kDefaultNetwork};
}

Platform Win32Platform() {
    return {"Win32", [] { return NetUser{TrimmedName(ProcessLoginName()), kDefaultNetwork}; }};
}

Platform Win16Platform() {
    // The 16-bit build asks the network drivers of its era in turn, then the
    // standard user module. Neither network driver is ever loaded on this
    // system, so the user module answers and the network reads "Default".
    return {"Win16", [] {
                std::vector<NetworkProvider> providers{
                    {"Novell Network", [] { return false; }, [] { return std::string(); }},
                    {"Windows for Workgroups", [] { return false; }, [] { return std::string(); }},
                    {kDefaultNetwork, [] { return true; }, [] { return ProcessLoginName(); }},
                };
                return AskProviders(providers);
            }};
}

}  // namespace quorvel
