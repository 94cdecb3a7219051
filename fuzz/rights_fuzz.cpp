// The rights entry of the administration file, hand-edited by whoever runs
// the share: any text gives rights and never more than it says. A banned
// entry grants nothing, a supervisor's grants every item at 9, a disabled
// one grants nothing, and an entry of plain numbers, however decorated
// (blanks, signs, fractions, exponents), grants exactly those numbers.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/session/rights.h"
#include "core/text/letter_case.h"
#include "fuzz/fuzz_support.h"

namespace {

using quorvel::fuzz::Fields;

std::array<std::int16_t, 11> ItemsOf(const quorvel::UserRights& rights) {
    return {rights.checkUsername,  rights.kickLevel,    rights.cantBeKicked, rights.manageBots,
            rights.advancedBots,   rights.pingResponse, rights.joinPrivate,  rights.canWithhold,
            rights.cantBeWithheld, rights.canRename,    rights.cantBeRenamed};
}

bool Has(const std::string& entry, const char* marker) {
    return quorvel::UpperCase1252(entry).find(marker) != std::string::npos;
}

// One item as an administrator might type the number, by style.
std::string Decorated(std::int16_t item, std::uint8_t style) {
    std::string text = std::to_string(item);
    if ((style & 2U) != 0 && item >= 0) text = "+" + text;
    if ((style & 1U) != 0) text = " \t" + text;
    if ((style & 4U) != 0) text += ".0";
    if ((style & 8U) != 0) text += "E0";
    if ((style & 16U) != 0) text += " ";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fields fields(data, size);
    const std::string entry = fields.Rest();

    const quorvel::RightsReading reading = quorvel::ParseRightsEntry(entry);
    const auto items = ItemsOf(reading.rights);
    if (Has(entry, "BAN")) {
        FUZZ_CHECK(reading.banned);
        for (std::int16_t item : items) FUZZ_CHECK(item == 0);
        FUZZ_CHECK(!reading.rights.supervisor);
    } else if (Has(entry, "DIS")) {
        FUZZ_CHECK(!reading.banned && !reading.rights.supervisor);
        for (std::int16_t item : items) FUZZ_CHECK(item == 0);
        FUZZ_CHECK(reading.rightsText.empty());
    } else if (Has(entry, "SUP")) {
        FUZZ_CHECK(reading.rights.supervisor);
        for (std::int16_t item : items) FUZZ_CHECK(item == 9);
    } else {
        FUZZ_CHECK(!reading.banned && !reading.rights.supervisor);
        FUZZ_CHECK(reading.rightsText == entry);
    }

    // The same bytes read as eleven numbers, written out in styles taken
    // from the input too: they must come back exactly.
    Fields again(data, size);
    std::array<std::int16_t, 11> wanted{};
    std::string numbers;
    for (std::int16_t& item : wanted) {
        const auto low = again.Byte();
        const auto high = again.Byte();
        item = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8U)));
        numbers += Decorated(item, again.Byte()) + ";";
    }
    const quorvel::RightsReading parsed = quorvel::ParseRightsEntry(numbers);
    FUZZ_CHECK(!parsed.banned && !parsed.rights.supervisor);
    FUZZ_CHECK(ItemsOf(parsed.rights) == wanted);
    return 0;
}
