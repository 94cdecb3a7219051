#include "core/settings/beep_setting.h"

#include "core/settings/ini.h"
#include "core/text/letter_case.h"

namespace quorvel {

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kKey = "PingSnd";

}  // namespace

bool ReadBeepOnPing(const std::string& personalSettingsFile) {
    return EqualsNoCase(ReadIni(kSection, kKey, "False", personalSettingsFile), "True");
}

bool ToggleBeepOnPing(bool tickedAtClick, const std::string& personalSettingsFile) {
    // The write reports nothing on purpose: what counts is what can be read.
    static_cast<void>(
        WriteIni(kSection, kKey, tickedAtClick ? "False" : "True", personalSettingsFile));
    return ReadBeepOnPing(personalSettingsFile);
}

}  // namespace quorvel
