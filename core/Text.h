#pragma once
// Text helpers shared by the whole program. Texts are UTF-8 std::string; a limit of N
// characters counts code points and a cut never splits one.
#include <cstddef>
#include <string>
#include <string_view>

// Removes leading and trailing characters with codes 0 to 32.
std::string TrimControl(std::string_view text);
// Removes trailing characters with codes 0 to 32.
std::string TrimRightControl(std::string_view text);

// The number of characters of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);
// The first max_chars characters of a UTF-8 text.
std::string Utf8Prefix(std::string_view text, std::size_t max_chars);
// The longest start of a UTF-8 text that fits in max_bytes bytes without splitting a
// character.
std::string Utf8PrefixBytes(std::string_view text, std::size_t max_bytes);

std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// Appends one code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t code_point);

// Decodes the UTF-8 sequence at text[at] into code_point and returns its length; 0 when the
// bytes there are malformed (overlong, a surrogate, past U+10FFFF) or cut short.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code_point);

// ISO-8859-1 bytes, as ID3v1 fields hold them, to UTF-8 and back. A character that
// ISO-8859-1 lacks becomes "?".
std::string Latin1ToUtf8(std::string_view bytes);
std::string Utf8ToLatin1(std::string_view text);

// UTF-8 to little-endian UTF-16 code units; a malformed byte becomes U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

// Little-endian UTF-16 code units to UTF-8: surrogate pairs are joined, a lone surrogate
// becomes U+FFFD; the text ends at the first zero unit; an odd last byte is ignored.
std::string Utf16LeToUtf8(std::string_view bytes);
