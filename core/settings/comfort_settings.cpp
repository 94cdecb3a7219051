/*
 * Answers whether a comfort is on from four cached ticks, filled from the settings file at
 * construction and by Reload. A toggle writes the file, reads the ticks again and returns the one
 * asked for, so the cache follows what was stored and not what was clicked. With an empty file
 * name nothing is read or written and the defaults stand.
 */
#include "core/settings/comfort_settings.h"

#include "core/settings/ini.h"
#include "core/settings/local_directories.h"
#include "core/text/letter_case.h"

namespace quorvel {

namespace {

constexpr const char* kSection = "Comforts";

const char* KeyOf(Comfort comfort) {
    switch (comfort) {
        case Comfort::Notifications:
            return "Notifications";
        case Comfort::History:
            return "History";
        case Comfort::PrivateHistory:
            return "PrivateHistory";
        case Comfort::Timestamps:
            return "Timestamps";
    }
    return "";
}

// Private lines are the person's own business: kept only when asked for.
bool OnByDefault(Comfort comfort) {
    return comfort != Comfort::PrivateHistory && comfort != Comfort::Timestamps;
}

bool ReadOn(Comfort comfort, const std::string& file) {
    if (file.empty()) return OnByDefault(comfort);
    const std::string stored = ReadIni(kSection, KeyOf(comfort), "", file);
    // Only the word that contradicts the default counts, so a missing key or an odd value keeps
    // it: "yes" leaves History on and Timestamps off.
    if (OnByDefault(comfort)) return !EqualsNoCase(stored, "False");
    return EqualsNoCase(stored, "True");
}

}  // namespace

ComfortSettings::ComfortSettings(std::string file) : m_file(std::move(file)) { Reload(); }

void ComfortSettings::Reload() {
    m_notifications = ReadOn(Comfort::Notifications, m_file);
    m_history = ReadOn(Comfort::History, m_file);
    m_privateHistory = ReadOn(Comfort::PrivateHistory, m_file);
    m_timestamps = ReadOn(Comfort::Timestamps, m_file);
}

bool ComfortSettings::On(Comfort comfort) const {
    switch (comfort) {
        case Comfort::Notifications:
            return m_notifications;
        case Comfort::History:
            return m_history;
        case Comfort::PrivateHistory:
            return m_privateHistory;
        case Comfort::Timestamps:
            return m_timestamps;
    }
    return false;
}

bool ComfortSettings::Toggle(Comfort comfort, bool tickedAtClick) {
    if (m_file.empty()) return OnByDefault(comfort);
    const std::size_t slash = m_file.rfind('/');
    // A slash at position 0 means the file lies in the root directory, which needs no making; a
    // bare file name has no directory part.
    if (slash != std::string::npos && slash > 0) {
        static_cast<void>(MakeDirectories(m_file.substr(0, slash)));
    }
    // Nobody is told of a write that failed: the tick shows what the file
    // holds afterwards, so it simply stays as it was.
    static_cast<void>(WriteIni(kSection, KeyOf(comfort), tickedAtClick ? "False" : "True", m_file));
    // This also takes in what another copy has stored for the other comforts.
    Reload();
    return On(comfort);
}

}  // namespace quorvel
