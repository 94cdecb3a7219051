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

bool ReadOn(Comfort comfort, const std::string& file) {
    if (file.empty()) return true;
    return !EqualsNoCase(ReadIni(kSection, KeyOf(comfort), "True", file), "False");
}

}  // namespace

ComfortSettings::ComfortSettings(std::string file) : m_file(std::move(file)) { Reload(); }

void ComfortSettings::Reload() {
    m_notifications = ReadOn(Comfort::Notifications, m_file);
    m_history = ReadOn(Comfort::History, m_file);
}

bool ComfortSettings::On(Comfort comfort) const {
    return comfort == Comfort::Notifications ? m_notifications : m_history;
}

bool ComfortSettings::Toggle(Comfort comfort, bool tickedAtClick) {
    if (m_file.empty()) return true;
    const std::size_t slash = m_file.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        static_cast<void>(MakeDirectories(m_file.substr(0, slash)));
    }
    // Nobody is told of a write that failed: the tick shows what the file
    // holds afterwards, so it simply stays as it was.
    static_cast<void>(WriteIni(kSection, KeyOf(comfort), tickedAtClick ? "False" : "True", m_file));
    Reload();
    return On(comfort);
}

}  // namespace quorvel
