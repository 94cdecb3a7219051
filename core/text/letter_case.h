#pragma once

// Letter case as the chat's text knows it. Everything on the share is
// Windows-1252 bytes, and copies on that code page upper-case its accented
// letters too; folding only A-Z would let "éva" miss "Éva" and turn a
// password "café" into something other than the "CAFÉ" another copy stored.

#include <string>
#include <string_view>

#include "core/text/text_encoding.h"

namespace quorvel {

// The capital of a Windows-1252 letter: a-z, à-þ (not ÷), š, œ, ž and ÿ.
// Every other byte, ß and µ among them, has no single-byte capital and is
// kept.
char UpperCase1252(char c);
std::string UpperCase1252(std::string_view text);

// Equality of two texts with the case of their Windows-1252 letters ignored.
bool EqualsNoCase(std::string_view a, std::string_view b);

// The form in which two texts of a root's encoding compare with letter case
// ignored. On a Windows-1252 root it is UpperCase1252. On a UTF-8 root ASCII
// letters rise to capitals (so a typed word still meets "/MSG "), and the
// letters of Latin, Greek, Cyrillic and the full-width forms that have a
// simple case partner fold to their small form (final sigma to sigma); bytes
// that are no UTF-8 are kept. Every comparison of names on a root goes
// through this one function, so no two places disagree on who is who.
std::string FoldCase(std::string_view text, TextEncoding encoding);
bool EqualsNoCase(std::string_view a, std::string_view b, TextEncoding encoding);

}  // namespace quorvel
