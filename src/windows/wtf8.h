// Text between the program (UTF-8) and Windows (UTF-16). Windows names may
// hold unpaired surrogates (NTFS allows them), which UTF-8 cannot spell, so
// the program's strings are WTF-8: UTF-8 that also carries a lone surrogate
// as its 3-byte sequence (ED A0..BF 80..BF). Plain C++, so that the tests
// run on every system.
#pragma once

#include <string>
#include <string_view>

// Never fails: a surrogate pair becomes one 4-byte sequence, a lone
// surrogate its own 3-byte sequence.
std::string utf16ToWtf8(std::u16string_view text);

// Strict, for names handed to the system: returns false (out then holds an
// unspecified part) on bytes that are not WTF-8: a stray or missing
// continuation byte, an overlong form, a code point beyond U+10FFFF, or a
// high surrogate's 3-byte sequence right before a low one's (that pair has
// one spelling only, the 4-byte sequence).
bool wtf8ToUtf16(std::string_view text, std::u16string* out);

// For display: as wtf8ToUtf16, but each ill-formed part (one byte, or the
// longest start of a sequence that could have been valid) becomes U+FFFD.
std::u16string wtf8ToUtf16Lossy(std::string_view text);
