#pragma once
// The privacy text's rules, apart from the screen that shows it: what counts as a privacy text, the
// cleaning of a downloaded page, the link style and where the scroll thumb sits.
#include <cstddef>
#include <string>

namespace game::privacy::policytext {

inline constexpr std::size_t MIN_TEXT_LEN = 3000;
inline constexpr int CLEAN_PASSES = 500;
inline constexpr const char* LINK_COLOR = "#FF9715";
// The most of a downloaded page that is cleaned: more could never be shown.
inline constexpr std::size_t MAX_PAGE_BYTES = 2u << 20;
// The most of the cleaned page that the field shows. Laying a text out costs about 0.4 ms per
// kilobyte, so the field lays a long one out over a few frames; this much keeps that to a fraction
// of a second and the field's lines to a few thousand.
inline constexpr std::size_t MAX_SHOWN_BYTES = 256u << 10;

// Characters (code points) of a UTF-8 text.
std::size_t characters(const std::string& utf8);
// A text of at least MIN_TEXT_LEN characters.
bool isPrivacyText(const std::string& text);
// The downloaded page made fit for the field: CLEAN_PASSES passes that each drop the first double
// space and the first tab, turn the first doubled "<br />" into one and drop the first "<br />";
// then only the stretch from "<body>" through "</body>" (the whole text where either is missing).
std::string clean(std::string text);
// The first maxBytes of an HTML text at most, cut at a character boundary and before a tag or an
// entity the cut would split.
std::string cutHtml(const std::string& html, std::size_t maxBytes);
// Every link shown bold in LINK_COLOR.
std::string styleLinks(const std::string& html);
// The thumb's y for a text at y between its upper limit ys and lower limit ym: -260 at ys, 295 at ym,
// never beyond either; -260 when the text has nothing to scroll (ym >= ys).
double thumbY(double y, double ys, double ym);
// Whether a link of the privacy text may be opened: web addresses only.
bool isWebAddress(const std::string& url);

}  // namespace game::privacy::policytext
