/*
 * Checks how web addresses are picked out of a line of text and which of them count as openable.
 * Four tables of rows drive four parameterized tests: the address under a given column, all
 * addresses of a line, whether a full address is openable, and whether a bare scheme is. An
 * address is compared together with its start column, so a right text at a wrong place fails too.
 * The rows share no state, so a new case is one more row in the matching table.
 */
#include "channel/web_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

struct AddressCase {
    std::string line;
    std::size_t column;
    // Holds no value when the column is not on an address, even if the line has one elsewhere.
    std::optional<WebAddress> expected;
};

class WebAddressAtTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddressAtTest, FindsTheAddressUnderTheClick) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(WebAddressAt(c.line, c.column), c.expected) << c.line << " @" << c.column;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WebAddressAtTest,
    ::testing::Values(AddressCase{"<a> see https://example.org/x?y=1 now", 12,
                                  WebAddress{8, "https://example.org/x?y=1"}},
                      AddressCase{"<a> see https://example.org/x?y=1 now", 8,
                                  WebAddress{8, "https://example.org/x?y=1"}},
                      AddressCase{"<a> see https://example.org/x?y=1 now", 34, std::nullopt},
                      AddressCase{"<a> see https://example.org/x?y=1 now", 2, std::nullopt},
                      AddressCase{"http://a.b/c.", 3, WebAddress{0, "http://a.b/c"}},
                      AddressCase{"http://a.b/c.", 12, std::nullopt},
                      AddressCase{"(FTP://files.lan/pub)", 5, WebAddress{1, "FTP://files.lan/pub"}},
                      AddressCase{"<a>mailto:bob@lan.", 6, WebAddress{3, "mailto:bob@lan"}},
                      // No other scheme is ever taken, nor one glued to a word.
                      AddressCase{"file:///etc/passwd", 3, std::nullopt},
                      AddressCase{"javascript:alert(1)", 3, std::nullopt},
                      AddressCase{"xhttp://a.b", 4, std::nullopt},
                      AddressCase{"https:// nothing", 2, std::nullopt},
                      AddressCase{"", 0, std::nullopt}));

struct AllAddressesCase {
    std::string line;
    std::vector<WebAddress> expected;
};

class WebAddressesInTest : public ::testing::TestWithParam<AllAddressesCase> {};

TEST_P(WebAddressesInTest, FindsEveryAddressOfTheLineInOrder) {
    EXPECT_EQ(WebAddressesIn(GetParam().line), GetParam().expected) << GetParam().line;
}

// The comma after the first address and the bracket and full stop after the second are left out of
// them. The second starts at column 36, just past its opening bracket at 35.
INSTANTIATE_TEST_SUITE_P(
    Lines, WebAddressesInTest,
    ::testing::Values(AllAddressesCase{"<a> no address here", {}},
                      AllAddressesCase{
                          "<a> see https://example.org/x, and (http://lan/y).",
                          {WebAddress{8, "https://example.org/x"}, WebAddress{36, "http://lan/y"}}},
                      AllAddressesCase{"mailto:bob@lan", {WebAddress{0, "mailto:bob@lan"}}},
                      AllAddressesCase{"xhttp://a.b https:// file:///x", {}},
                      AllAddressesCase{"", {}}));

struct OpenableCase {
    std::string address;
    bool openable;
};

class IsOpenableAddressTest : public ::testing::TestWithParam<OpenableCase> {};

TEST_P(IsOpenableAddressTest, AcceptsOnlyTheKnownSchemes) {
    EXPECT_EQ(IsOpenableAddress(GetParam().address), GetParam().openable) << GetParam().address;
}

// A known scheme is not enough: something must follow it, and a blank or the control character
// 0x7F anywhere in the address rules it out. Letter case of the scheme does not matter.
INSTANTIATE_TEST_SUITE_P(
    Addresses, IsOpenableAddressTest,
    ::testing::Values(OpenableCase{"http://lan/", true}, OpenableCase{"HTTPS://lan", true},
                      OpenableCase{"ftp://lan/pub", true}, OpenableCase{"mailto:a@b", true},
                      OpenableCase{"http://", false}, OpenableCase{"file:///bin/sh", false},
                      OpenableCase{"http://lan/a b", false}, OpenableCase{"http://lan/\x7F", false},
                      OpenableCase{"/bin/sh", false}));

struct SchemeCase {
    std::string scheme;
    bool openable;
};

class IsOpenableSchemeTest : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(IsOpenableSchemeTest, NamesTheSameSchemesAsTheText) {
    EXPECT_EQ(IsOpenableScheme(GetParam().scheme), GetParam().openable) << GetParam().scheme;
}

// The scheme comes without its colon, so "http:" is refused, and it must match whole, so the
// prefix "htt" is refused as well.
INSTANTIATE_TEST_SUITE_P(Schemes, IsOpenableSchemeTest,
                         ::testing::Values(SchemeCase{"http", true}, SchemeCase{"HTTPS", true},
                                           SchemeCase{"ftp", true}, SchemeCase{"mailto", true},
                                           SchemeCase{"file", false},
                                           SchemeCase{"javascript", false},
                                           SchemeCase{"http:", false}, SchemeCase{"htt", false},
                                           SchemeCase{"", false}));

}  // namespace
}  // namespace quorvel
