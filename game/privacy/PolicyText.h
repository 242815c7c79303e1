#pragma once
// The privacy text's rules, apart from the screen that shows it: what counts as a privacy text, the
// cleaning of a downloaded page, the link style and where the scroll thumb sits.
#include <cstddef>
#include <string>

namespace game::privacy::policytext {

inline constexpr std::size_t MIN_TEXT_LEN = 3000;
inline constexpr int CLEAN_PASSES = 500;
inline constexpr const char* LINK_COLOR = "#FF9715";

// Characters (code points) of a UTF-8 text.
std::size_t characters(const std::string& utf8);
// A text of at least MIN_TEXT_LEN characters.
bool isPrivacyText(const std::string& text);
// The downloaded page made fit for the field: CLEAN_PASSES passes that each drop the first double
// space and the first tab, turn the first doubled "<br />" into one and drop the first "<br />";
// then only the stretch from "<body>" through "</body>" (the whole text where either is missing).
std::string clean(std::string text);
// Every link shown bold in LINK_COLOR.
std::string styleLinks(const std::string& html);
// The thumb's y for a text at y between its upper limit ys and lower limit ym: -260 at ys, 295 at ym.
double thumbY(double y, double ys, double ym);
// Whether a link of the privacy text may be opened: web addresses only.
bool isWebAddress(const std::string& url);

}  // namespace game::privacy::policytext
