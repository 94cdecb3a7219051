#include "core/session/rights.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "core/settings/ini.h"
#include "core/text/letter_case.h"
#include "core/text/texts.h"

namespace quorvel {

namespace {

constexpr int kItemCount = 11;
constexpr int kSupervisorItemCount = 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

// The leading number of an item, read generously: a hand-edited entry may
// carry a sign, a fraction or an exponent ("E" or "D"), and whatever follows
// the number is ignored rather than spoiling the item.
double LeadingNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    std::string number;
    const std::size_t integerEnd = SkipDigits(text, at);
    number.append(text.substr(at, integerEnd - at));
    at = integerEnd;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fractionEnd = SkipDigits(text, at + 1);
        number.append(text.substr(at, fractionEnd - at));
        at = fractionEnd;
    }
    if (number.find_first_of("0123456789") == std::string::npos) return 0.0;

    if (at < text.size() &&
        (text[at] == 'e' || text[at] == 'E' || text[at] == 'd' || text[at] == 'D')) {
        std::size_t exponentStart = at + 1;
        std::string exponent = "e";
        if (exponentStart < text.size() &&
            (text[exponentStart] == '+' || text[exponentStart] == '-')) {
            exponent += text[exponentStart];
            ++exponentStart;
        }
        const std::size_t exponentEnd = SkipDigits(text, exponentStart);
        if (exponentEnd > exponentStart) {
            exponent.append(text.substr(exponentStart, exponentEnd - exponentStart));
            number += exponent;
        }
    }

    double value = 0.0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too small underflows to nothing; too large only needs to clamp.
        const bool tiny = number.find("e-") != std::string::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::max();
    }
    return negative ? -value : value;
}

std::int16_t ToItem(double value) {
    // A fraction rounds with halves to the even neighbour; a number beyond the
    // 16-bit range clamps instead of wrapping round into some other right.
    const double rounded = std::nearbyint(value);
    if (rounded <= std::numeric_limits<std::int16_t>::min()) {
        return std::numeric_limits<std::int16_t>::min();
    }
    if (rounded >= std::numeric_limits<std::int16_t>::max()) {
        return std::numeric_limits<std::int16_t>::max();
    }
    return static_cast<std::int16_t>(rounded);
}

}  // namespace

RightsItem TakeRightsItem(std::string_view text) {
    RightsItem result;
    const std::size_t separator = text.find(';');
    result.item = ToItem(LeadingNumber(text.substr(0, separator)));
    if (separator != std::string_view::npos) result.rest = std::string(text.substr(separator + 1));
    return result;
}

RightsReading ParseRightsEntry(std::string_view entry) {
    RightsReading reading;
    std::string text(entry);
    if (UpperCase1252(text).find(kBannedMark) != std::string::npos) {
        reading.banned = true;
        return reading;
    }
    // Disabling wins over the supervisor marker: the text is emptied before
    // the supervisor test looks at it.
    if (UpperCase1252(text).find(kDisabledMark) != std::string::npos) text.clear();
    if (UpperCase1252(text).find(kSupervisorMark) != std::string::npos) {
        text.clear();
        for (int i = 0; i < kSupervisorItemCount; ++i) text += kSupervisorItem;
        reading.rights.supervisor = true;
    }
    reading.rightsText = text;

    // The padding lets a short entry read its missing items as 0.
    text.append(kSupervisorItemCount, ';');
    const std::array<std::int16_t*, kItemCount> items = {
        &reading.rights.checkUsername,  &reading.rights.kickLevel,
        &reading.rights.cantBeKicked,   &reading.rights.manageBots,
        &reading.rights.advancedBots,   &reading.rights.pingResponse,
        &reading.rights.joinPrivate,    &reading.rights.canWithhold,
        &reading.rights.cantBeWithheld, &reading.rights.canRename,
        &reading.rights.cantBeRenamed,
    };
    for (std::int16_t* item : items) {
        RightsItem taken = TakeRightsItem(text);
        *item = taken.item;
        text = std::move(taken.rest);
    }
    return reading;
}

RightsReading ReadUserRights(const std::string& loginName, const std::string& adminFile) {
    return ParseRightsEntry(ReadIni(kUsersSection, loginName, "", adminFile));
}

}  // namespace quorvel
