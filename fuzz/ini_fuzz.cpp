// The ini reader and writer over any settings file and any names and value:
// a key written is read back with the value written, every other key of
// the file keeps its value, writing the same again changes nothing, names
// the format cannot hold change nothing at all, and the file functions
// agree with the text functions.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings/ini.h"
#include "core/text/letter_case.h"
#include "fuzz/fuzz_support.h"

namespace {

using quorvel::fuzz::Fields;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    return text;
}

// The names a file can carry so that they read back as themselves.
bool Holdable(std::string_view section, std::string_view key) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty()) return false;
    if (section.find_first_of(std::string_view("]\r\n\0", 4)) != std::string_view::npos) {
        return false;
    }
    if (key.find_first_of(std::string_view("=\r\n\0", 4)) != std::string_view::npos) return false;
    return key.front() != '[' && key.front() != ';';
}

// Every key of the text with the section it stands in; each is a lookup
// whose answer a write elsewhere must not change.
// Names that differ only in case are one lookup, looked up once.
std::set<std::pair<std::string, std::string>> EntriesIn(std::string_view content) {
    std::set<std::pair<std::string, std::string>> entries;
    std::string section;
    bool inSection = false;
    while (!content.empty()) {
        const std::size_t feed = content.find('\n');
        const std::string_view line = Trim(content.substr(0, feed));
        content.remove_prefix(feed == std::string_view::npos ? content.size() : feed + 1);
        if (line.starts_with('[') && line.find(']') != std::string_view::npos) {
            section = Trim(line.substr(1, line.find(']') - 1));
            inSection = true;
        } else if (inSection && line.find('=') != std::string_view::npos) {
            entries.emplace(quorvel::UpperCase1252(section),
                            quorvel::UpperCase1252(Trim(line.substr(0, line.find('=')))));
        }
    }
    return entries;
}

std::string_view OneLine(std::string_view value) {
    return value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fields fields(data, size);
    const std::string section = fields.Text();
    const std::string key = fields.Text();
    const std::string value = fields.Text();
    const std::string content = fields.Rest();

    const std::string updated = quorvel::SetIniValue(content, section, key, value);
    const bool holdable = Holdable(section, key);
    if (!holdable) FUZZ_CHECK(updated == content);

    if (holdable) {
        const quorvel::IniLookup written = quorvel::FindIniValue(updated, section, key);
        FUZZ_CHECK(written.found);
        // A value without blanks or quotes round it reads back as written
        // (the reader trims the one and strips the other).
        const std::string_view line = OneLine(value);
        const bool plain = line.empty() || (!Blank(line.front()) && !Blank(line.back()) &&
                                            line.front() != '"' && line.front() != '\'');
        if (plain) FUZZ_CHECK(written.value == line);
        FUZZ_CHECK(quorvel::SetIniValue(updated, section, key, value) == updated);
    }

    for (const auto& [otherSection, otherKey] : EntriesIn(content)) {
        if (holdable && quorvel::EqualsNoCase(otherSection, Trim(section)) &&
            quorvel::EqualsNoCase(otherKey, Trim(key))) {
            continue;
        }
        const quorvel::IniLookup before = quorvel::FindIniValue(content, otherSection, otherKey);
        const quorvel::IniLookup after = quorvel::FindIniValue(updated, otherSection, otherKey);
        FUZZ_CHECK(before.found == after.found);
        FUZZ_CHECK(before.value == after.value);
    }

    // Through a file: the same bytes as the text functions give, and the
    // reader's limits on what it hands back.
    const std::string file = quorvel::fuzz::ScratchDirectory() + "SETTINGS.INI";
    quorvel::fuzz::WriteFileBytes(file, content);
    const quorvel::StoreResult error = quorvel::WriteIni(section, key, value, file);
    FUZZ_CHECK(error.ok() == holdable);
    FUZZ_CHECK(quorvel::fuzz::ReadFileBytes(file) == updated);
    const std::string read = quorvel::ReadIni(section, key, "\x01", file);
    FUZZ_CHECK(read.size() <= quorvel::kIniValueLimit);
    const quorvel::IniLookup direct = quorvel::FindIniValue(updated, section, key);
    if (direct.found && direct.value.size() >= 2) {
        FUZZ_CHECK(read == direct.value.substr(0, quorvel::kIniValueLimit));
    } else {
        FUZZ_CHECK(read == "\x01");
    }
    static_cast<void>(quorvel::ReadIniInt(section, key, 7, file));
    return 0;
}
