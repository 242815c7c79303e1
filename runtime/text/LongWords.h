#pragma once
// Break opportunities for words too long to lay out as words.
//
// Pango wraps a word wider than the line character by character, and finding each of those breaks
// costs it the rest of the word again: a word of a few thousand characters takes tens of
// milliseconds, one of 100 KB seconds. A stretch of text longer than kLongWord characters with no
// line-break opportunity gets one at every character boundary instead (a zero-width space, which
// draws nothing and is no character of the field), so Pango wraps it as words, in linear time,
// where it would have broken it anyway. Text with ordinary words, and scripts that break between
// characters or by dictionary (CJK, Thai), keep their own breaks.
#include <pango/pango.h>

#include <string>
#include <vector>

namespace rt::text::detail {

inline constexpr int kLongWord = 256;

// text is valid UTF-8 and offsets the byte offset of each of its code points, then its length (as
// sanitize makes them). Inserted spaces go between code points: offsets keeps pointing at the
// field's own characters, an inserted space belongs to the character before it.
void openLongWords(std::string& text, std::vector<int>& offsets, PangoLanguage* language);

}  // namespace rt::text::detail
