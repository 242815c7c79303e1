/*
 * Pure text and number helpers for the privacy screen, which keep no state between calls. The text
 * functions work on UTF-8 bytes and search for exact, lower-case tags.
 */
#include "game/privacy/PolicyText.h"

#include <cctype>

#include "runtime/device/OpenUrl.h"

namespace game::privacy::policytext {
namespace {

bool replaceFirst(std::string& s, const std::string& what, const std::string& with) {
    auto at = s.find(what);
    if (at == std::string::npos) return false;
    s.replace(at, what.size(), with);
    return true;
}

}  // namespace

std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool isPrivacyText(const std::string& text) { return characters(text) >= MIN_TEXT_LEN; }

std::string clean(std::string text) {
    for (int i = 0; i < CLEAN_PASSES; ++i) {
        bool any = replaceFirst(text, "  ", "");
        any |= replaceFirst(text, "\t", "");
        any |= replaceFirst(text, "<br /><br />", "<br />");
        any |= replaceFirst(text, "<br />", "");
        if (!any) break;  // later passes would change nothing
    }
    auto from = text.find("<body>");
    // Each missing tag leaves only its own side uncut: without "<body>" the text starts at 0 but
    // still ends at a "</body>".
    if (from == std::string::npos) from = 0;
    auto to = text.find("</body>", from);
    // 7 is the length of "</body>", which stays in the result.
    std::size_t end = to == std::string::npos ? text.size() : to + 7;
    return text.substr(from, end - from);
}

std::string styleLinks(const std::string& html) {
    std::string out;
    out.reserve(html.size() + 64);
    std::size_t i = 0;
    while (i < html.size()) {
        // The character after "<a" is checked so that tags such as "<abbr>" are not taken for
        // links.
        bool open = html.compare(i, 2, "<a") == 0 && i + 2 < html.size() &&
                    (html[i + 2] == ' ' || html[i + 2] == '>');
        if (open) {
            auto close = html.find('>', i);
            // An unfinished tag ends the loop; the rest is then appended unchanged below.
            if (close == std::string::npos) break;
            out += std::string("<font color=\"") + LINK_COLOR + "\"><b>" + html.substr(i, close + 1 - i);
            i = close + 1;
        } else if (html.compare(i, 4, "</a>") == 0) {
            out += "</a></b></font>";
            i += 4;
        } else {
            out += html[i++];
        }
    }
    if (i < html.size()) out += html.substr(i);
    return out;
}

double thumbY(double y, double ys, double ym) {
    // Equal limits leave nothing to scroll and would divide by zero.
    if (ym == ys) return -260;
    // With ys 100, ym -300 and y -100 this is -260 + 555 * 0.5 = 17.5, the middle of the track.
    return -260 + 555 * (y - ys) / (ym - ys);
}

bool isWebAddress(const std::string& url) {
    auto check = rt::device::checkAddress(url);
    return check.allowed && (check.scheme == "http" || check.scheme == "https");
}

}  // namespace game::privacy::policytext
