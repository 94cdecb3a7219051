#include "core/settings/ini.h"

#include <cerrno>
#include <cstddef>
#include <vector>

#include "core/text/letter_case.h"
#include "store/store.h"

namespace quorvel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

struct IniLine {
    enum class Kind { Section, Entry, Other };
    Kind kind = Kind::Other;
    bool blank = true;
    std::size_t end = 0;         // end of the line's text, before its line break
    std::size_t next = 0;        // start of the following line
    std::string_view name;       // section or key name, trimmed
    std::size_t valueBegin = 0;  // entry: where the trimmed value starts
    std::string_view value;      // entry: the value, trimmed, quotes kept
};

IniLine ClassifyLine(std::string_view content, std::size_t begin, std::size_t end) {
    IniLine line;
    line.end = end;
    const std::string_view text = TrimBlanks(content.substr(begin, end - begin));
    if (text.empty()) return line;
    line.blank = false;
    if (text.front() == ';') return line;

    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string_view::npos) {
            line.kind = IniLine::Kind::Section;
            line.name = TrimBlanks(text.substr(1, close - 1));
        }
        return line;
    }

    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return line;
    line.kind = IniLine::Kind::Entry;
    line.name = TrimBlanks(text.substr(0, equals));
    line.value = TrimBlanks(text.substr(equals + 1));
    const std::size_t equalsInContent =
        static_cast<std::size_t>(text.data() - content.data()) + equals;
    line.valueBegin = equalsInContent + 1;
    while (line.valueBegin < end && IsBlank(content[line.valueBegin])) ++line.valueBegin;
    return line;
}

std::vector<IniLine> SplitLines(std::string_view content) {
    std::vector<IniLine> lines;
    std::size_t begin = 0;
    while (begin < content.size()) {
        const std::size_t lineFeed = content.find('\n', begin);
        const std::size_t next =
            (lineFeed == std::string_view::npos) ? content.size() : lineFeed + 1;
        std::size_t end = (lineFeed == std::string_view::npos) ? content.size() : lineFeed;
        if (end > begin && content[end - 1] == '\r') --end;
        IniLine line = ClassifyLine(content, begin, end);
        line.next = next;
        lines.push_back(line);
        begin = next;
    }
    return lines;
}

// The lines of the first section of that name, as the system reader only
// ever looked into the first one. first == last when there is none; header
// is the section line's index, or npos.
struct SectionSpan {
    std::size_t header = std::string_view::npos;
    std::size_t first = 0;
    std::size_t last = 0;
};

// Section and key names match as the system's own profile reader matched them
// on a Windows-1252 machine, so accented login names find their entries
// whatever their case.
SectionSpan FindSection(const std::vector<IniLine>& lines, std::string_view section) {
    SectionSpan span;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != IniLine::Kind::Section || !EqualsNoCase(lines[i].name, section))
            continue;
        span.header = i;
        span.first = i + 1;
        span.last = span.first;
        while (span.last < lines.size() && lines[span.last].kind != IniLine::Kind::Section) {
            ++span.last;
        }
        break;
    }
    return span;
}

std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Names that the file format could not hold would silently read back as
// something else, or add lines of their own.
bool WritableNames(std::string_view section, std::string_view key) {
    if (section.empty() || key.empty()) return false;
    if (section.find_first_of("]\r\n", 0) != std::string_view::npos) return false;
    if (section.find('\0') != std::string_view::npos) return false;
    if (key.find_first_of("=\r\n", 0) != std::string_view::npos) return false;
    if (key.find('\0') != std::string_view::npos) return false;
    return key.front() != '[' && key.front() != ';';
}

// A value is one line: a line break in it would let a value plant keys or
// whole sections of its own, so it ends at the first one (or at a NUL, where
// the system writer stopped).
std::string_view OneLineValue(std::string_view value) {
    const std::size_t stop = value.find_first_of(std::string_view("\r\n\0", 3));
    return value.substr(0, stop);
}

std::string LineBreakOf(std::string_view content) {
    const std::size_t lineFeed = content.find('\n');
    if (lineFeed != std::string_view::npos && (lineFeed == 0 || content[lineFeed - 1] != '\r')) {
        return "\n";
    }
    return "\r\n";
}

IniLookup Lookup(std::string_view section, std::string_view key, const std::string& file) {
    std::string content;
    if (!ReadWholeFile(file, content).ok()) return {};
    IniLookup lookup = FindIniValue(content, section, key);
    if (lookup.value.size() > kIniValueLimit) lookup.value.resize(kIniValueLimit);
    return lookup;
}

}  // namespace

IniLookup FindIniValue(std::string_view content, std::string_view section, std::string_view key) {
    const std::vector<IniLine> lines = SplitLines(content);
    const SectionSpan span = FindSection(lines, TrimBlanks(section));
    const std::string_view wanted = TrimBlanks(key);
    for (std::size_t i = span.first; i < span.last; ++i) {
        if (lines[i].kind == IniLine::Kind::Entry && EqualsNoCase(lines[i].name, wanted)) {
            return IniLookup{true, std::string(StripQuotes(lines[i].value))};
        }
    }
    return {};
}

std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (!WritableNames(section, key)) return std::string(content);
    // The reader trims the blanks round a value, so writing them would only
    // make every rewrite of the same value add them again before the blanks
    // the line already keeps after its "=".
    value = TrimBlanks(OneLineValue(value));

    const std::vector<IniLine> lines = SplitLines(content);
    const std::string lineBreak = LineBreakOf(content);
    std::string updated(content);
    const SectionSpan span = FindSection(lines, section);

    if (span.header == std::string_view::npos) {
        if (!updated.empty() && updated.back() != '\n') updated += lineBreak;
        updated.append("[").append(section).append("]").append(lineBreak);
        updated.append(key).append("=").append(value).append(lineBreak);
        return updated;
    }

    for (std::size_t i = span.first; i < span.last; ++i) {
        const IniLine& line = lines[i];
        if (line.kind == IniLine::Kind::Entry && EqualsNoCase(line.name, key)) {
            updated.replace(line.valueBegin, line.end - line.valueBegin, value);
            return updated;
        }
    }

    // A new key goes after the section's last non-blank line, so the blank
    // line that usually parts it from the next section stays where it was.
    std::size_t after = span.header;
    for (std::size_t i = span.first; i < span.last; ++i) {
        if (!lines[i].blank) after = i;
    }
    // Only a line feed ends a line: behind a last line without one (or with
    // a bare CR) the new key would run on as part of that line.
    std::string insertion;
    const std::size_t next = lines[after].next;
    if (next == 0 || content[next - 1] != '\n') insertion += lineBreak;
    insertion.append(key).append("=").append(value).append(lineBreak);
    updated.insert(next, insertion);
    return updated;
}

std::string ReadIni(std::string_view section, std::string_view key, std::string_view defaultValue,
                    const std::string& file) {
    IniLookup lookup = Lookup(section, key, file);
    // Two, not one: a single stored character has always read as missing, and
    // entries in the field rely on that.
    if (!lookup.found || lookup.value.size() < 2) return std::string(defaultValue);
    return lookup.value;
}

std::int32_t ReadIniInt(std::string_view section, std::string_view key, std::int32_t defaultValue,
                        const std::string& file) {
    const IniLookup lookup = Lookup(section, key, file);
    if (!lookup.found || lookup.value.empty()) return defaultValue;

    // A stored value that holds no number reads as 0, not as the default, and
    // a number too large wraps round, as the Windows profile reader does.
    std::string_view text = lookup.value;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint32_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        magnitude = magnitude * 10U + static_cast<std::uint32_t>(c - '0');
    }
    if (negative) magnitude = 0U - magnitude;
    return static_cast<std::int32_t>(magnitude);
}

StoreResult WriteIni(std::string_view section, std::string_view key, std::string_view value,
                     const std::string& file) {
    if (!WritableNames(TrimBlanks(section), TrimBlanks(key))) return EINVAL;
    // The whole cycle runs under the file's rewrite lock: another copy that
    // writes a different key meanwhile waits, then reads what this one wrote.
    auto rewrite = [&]() -> StoreResult {
        std::string content;
        // Without the old content a rewrite would throw away every other key.
        if (const StoreResult read = ReadWholeFile(file, content); !read.ok()) return read;
        const std::string updated = SetIniValue(content, section, key, value);
        if (updated == content) return kOk;
        return AtomicRewrite(file, updated);
    };
    return WithRewriteLock(file, rewrite);
}

StoreResult WriteIni(std::string_view section, std::string_view key, long value,
                     const std::string& file) {
    return WriteIni(section, key, std::string_view(std::to_string(value)), file);
}

StoreResult WriteIni(std::string_view section, std::string_view key, bool value,
                     const std::string& file) {
    return WriteIni(section, key, std::string_view(value ? "True" : "False"), file);
}

StoreResult WriteIni(std::string_view section, std::string_view key, const char* value,
                     const std::string& file) {
    return WriteIni(section, key, std::string_view(value != nullptr ? value : ""), file);
}

StoreResult WriteIni(std::string_view section, std::string_view key, int value,
                     const std::string& file) {
    return WriteIni(section, key, static_cast<long>(value), file);
}

}  // namespace quorvel
