#pragma once

// Letter case as the chat's text knows it. Everything on the share is
// Windows-1252 bytes, and copies on that code page upper-case its accented
// letters too; folding only A-Z would let "éva" miss "Éva" and turn a
// password "café" into something other than the "CAFÉ" another copy stored.

#include <string>
#include <string_view>

namespace quorvel {

// The capital of a Windows-1252 letter: a-z, à-þ (not ÷), š, œ, ž and ÿ.
// Every other byte, ß and µ among them, has no single-byte capital and is
// kept.
char UpperCase1252(char c);
std::string UpperCase1252(std::string_view text);

// Equality of two texts with the case of their Windows-1252 letters ignored.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace quorvel
