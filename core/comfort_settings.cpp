#include "core/comfort_settings.h"

#include "core/ini.h"
#include "core/letter_case.h"
#include "core/local_directories.h"

namespace quorvel {

namespace {

constexpr const char* kSection = "Comforts";

const char* KeyOf(Comfort comfort) {
    return comfort == Comfort::Notifications ? "Notifications" : "History";
}

}  // namespace

bool ComfortSettings::On(Comfort comfort) const {
    if (m_file.empty()) return true;
    return !EqualsNoCase(ReadIni(kSection, KeyOf(comfort), "True", m_file), "False");
}

bool ComfortSettings::Toggle(Comfort comfort, bool tickedAtClick) {
    if (m_file.empty()) return true;
    const std::size_t slash = m_file.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        static_cast<void>(MakeDirectories(m_file.substr(0, slash)));
    }
    static_cast<void>(WriteIni(kSection, KeyOf(comfort), tickedAtClick ? "False" : "True", m_file));
    return On(comfort);
}

}  // namespace quorvel
