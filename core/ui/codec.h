#pragma once

// The one place where the bytes the chat files hold (Windows-1252) meet the
// text the widgets show. Every text that goes to or comes from a widget passes
// through here, so a stored byte and a shown character always correspond the
// same way on every copy.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text_encoding.h"

namespace quorvel {

// Every byte has a character: the five bytes Windows-1252 leaves undefined
// become the control characters of the same code, so nothing read from a file
// is lost on its way through a widget and back.
QString FromBytes(std::string_view bytes);

// A character with no Windows-1252 form becomes "?", one per character (a
// character outside the basic plane is one "?", not two).
std::string ToBytes(const QString& text);

// One Windows-1252 byte for each UTF-16 unit of text, so that a place in the
// bytes is the same place in the text, whatever the root's encoding: for
// finding ASCII things such as web addresses in what a widget shows. A unit
// without a byte (either half of a character outside the basic plane among
// them) is "?".
std::string ByteForEachUnit(const QString& text);

// The characters of text that have no Windows-1252 form, each once, in the
// order they come: what ToBytes would turn into "?".
std::vector<char32_t> UnsendableCharacters(const QString& text);

// The same three in the encoding of the chat root signed on to
// (SignOnState::encoding). Windows-1252 is the functions above. In UTF-8
// every character has bytes, so nothing is unsendable here (control
// characters are refused where a line is made, as on every root), and a
// byte sequence that is no UTF-8 shows as the replacement character.
QString FromBytes(std::string_view bytes, TextEncoding encoding);
std::string ToBytes(const QString& text, TextEncoding encoding);
std::vector<char32_t> UnsendableCharacters(const QString& text, TextEncoding encoding);

}  // namespace quorvel
