#include "game/privacy/PolicyText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "runtime/device/OpenUrl.h"

namespace game::privacy::policytext {
namespace {

// The cleaning's passes in time linear in the text's length. Removals are kept as a list of the
// removed stretches of the text (a pass removes a few characters; the text itself never moves).
// Each pattern keeps the occurrences it knows and a scan position: every occurrence before the
// scan is known. Occurrences found by searching the text itself are the ones no removal reaches
// into; a removal can only make or break occurrences around the place it removed from, and those
// few places are looked at when it is made. So no stretch of the text is searched twice.
class CleaningText {
public:
    explicit CleaningText(const std::string& text) : text_(text), end_(text.size()) {}

    struct Pattern {
        explicit Pattern(std::string_view t) : text(t) {}
        std::string_view text;
        std::size_t scan = 0;         // every occurrence starting before this is in `known`
        std::set<std::size_t> known;  // where occurrences start (some may lie past the scan)
    };

    std::size_t end() const { return end_; }

    // Where the pattern's first occurrence starts, or end().
    std::size_t first(Pattern& p) {
        while (p.known.empty() || *p.known.begin() >= p.scan) {
            if (p.scan >= end_) break;
            std::size_t at = text_.find(p.text, p.scan);
            if (at == std::string::npos) {
                p.scan = end_;
                break;
            }
            p.scan = at + 1;
            if (!removedWithin(at, at + p.text.size())) p.known.insert(at);
        }
        return p.known.empty() ? end_ : *p.known.begin();
    }

    // Removes `count` characters from `at` on (a character left, `at` itself).
    void erase(std::size_t at, std::size_t count, const std::vector<Pattern*>& patterns) {
        const std::size_t before = previous(at);  // end_ when nothing is left before
        std::size_t after = at;
        for (std::size_t i = 0; i < count && after < end_; ++i) {
            remove(after);
            after = next(after + 1);
        }
        for (Pattern* p : patterns) {
            // An occurrence reaching across the seam starts at most length - 1 characters before it.
            std::size_t from = after;
            for (std::size_t i = 1; i < p->text.size(); ++i) {
                const std::size_t back = previous(from);
                if (back == end_) break;
                from = back;
            }
            const std::size_t gone = before == end_ ? 0 : before + 1;  // removed characters lie after `before`
            p->known.erase(p->known.lower_bound(std::min(from, gone)), p->known.lower_bound(after));
            for (std::size_t n = from; n < after; n = next(n + 1))
                if (matches(n, p->text)) p->known.insert(n);
        }
    }

    std::string str() const {
        std::string out;
        out.reserve(text_.size());
        std::size_t at = 0;
        for (const auto& [b, e] : removed_) {
            out.append(text_, at, b - at);
            at = e;
        }
        out.append(text_, at, std::string::npos);
        return out;
    }

private:
    // The first character left at or after i (end_ when none).
    std::size_t next(std::size_t i) const {
        auto it = removed_.upper_bound(i);
        if (it != removed_.begin() && std::prev(it)->second > i) return std::prev(it)->second;
        return std::min(i, end_);
    }
    // The last character left before i (end_ when none).
    std::size_t previous(std::size_t i) const {
        while (i > 0) {
            --i;
            auto it = removed_.upper_bound(i);
            if (it == removed_.begin() || std::prev(it)->second <= i) return i;
            i = std::prev(it)->first;
        }
        return end_;
    }
    bool removedWithin(std::size_t b, std::size_t e) const {
        auto it = removed_.lower_bound(b);
        if (it != removed_.end() && it->first < e) return true;
        return it != removed_.begin() && std::prev(it)->second > b;
    }
    bool matches(std::size_t at, std::string_view what) const {
        for (char c : what) {
            if (at >= end_ || text_[at] != c) return false;
            at = next(at + 1);
        }
        return true;
    }
    // Marks one character removed, joining the stretches it touches.
    void remove(std::size_t i) {
        std::size_t b = i, e = i + 1;
        auto it = removed_.lower_bound(i);
        if (it != removed_.begin() && std::prev(it)->second == i) {
            --it;
            b = it->first;
            it = removed_.erase(it);
        }
        if (it != removed_.end() && it->first == e) {
            e = it->second;
            removed_.erase(it);
        }
        removed_.emplace(b, e);
    }

    const std::string& text_;
    const std::size_t end_;
    std::map<std::size_t, std::size_t> removed_;  // removed stretches [first, second), apart
};

std::string cleanPasses(const std::string& text) {
    CleaningText clean(text);
    CleaningText::Pattern doubleSpace("  "), tab("\t"), doubleBreak("<br /><br />"), lineBreak("<br />");
    const std::vector<CleaningText::Pattern*> all{&doubleSpace, &tab, &doubleBreak, &lineBreak};
    // Each pass: the first double space and the first tab go, the first doubled break becomes one
    // (its first half goes), the first break goes.
    const std::pair<CleaningText::Pattern*, std::size_t> steps[] = {
        {&doubleSpace, 2}, {&tab, 1}, {&doubleBreak, 6}, {&lineBreak, 6}};
    for (int i = 0; i < CLEAN_PASSES; ++i) {
        bool any = false;
        for (const auto& [pattern, count] : steps) {
            const std::size_t at = clean.first(*pattern);
            if (at == clean.end()) continue;
            clean.erase(at, count, all);
            any = true;
        }
        if (!any) break;  // later passes would change nothing
    }
    return clean.str();
}

}  // namespace

std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool isPrivacyText(const std::string& text) {
    // Counted only as far as the limit: a page may be many megabytes long.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80 && ++n >= MIN_TEXT_LEN) return true;
    return false;
}

std::string clean(std::string text) {
    text = cleanPasses(text);
    auto from = text.find("<body>");
    if (from == std::string::npos) from = 0;
    auto to = text.find("</body>", from);
    std::size_t end = to == std::string::npos ? text.size() : to + 7;
    return text.substr(from, end - from);
}

std::string cutHtml(const std::string& html, std::size_t maxBytes) {
    if (html.size() <= maxBytes) return html;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(html[end]) & 0xC0) == 0x80) --end;
    std::string_view kept(html.data(), end);
    // Not inside a tag or an entity: those would show as text.
    const auto open = kept.rfind('<');
    if (open != std::string_view::npos && kept.find('>', open) == std::string_view::npos) end = open;
    kept = kept.substr(0, end);
    const auto amp = kept.rfind('&');
    if (amp != std::string_view::npos && kept.size() - amp <= 10 && kept.find(';', amp) == std::string_view::npos)
        end = amp;
    return html.substr(0, end);
}

std::string styleLinks(const std::string& html) {
    std::string out;
    out.reserve(html.size() + 64);
    std::size_t i = 0;
    while (i < html.size()) {
        // Text up to the next tag goes over as it is.
        const std::size_t tag = std::min(html.find('<', i), html.size());
        out.append(html, i, tag - i);
        i = tag;
        if (i == html.size()) break;
        bool open = html.compare(i, 2, "<a") == 0 && i + 2 < html.size() &&
                    (html[i + 2] == ' ' || html[i + 2] == '>');
        if (open) {
            auto close = html.find('>', i);
            if (close == std::string::npos) break;
            out += std::string("<font color=\"") + LINK_COLOR + "\"><b>";
            out.append(html, i, close + 1 - i);
            i = close + 1;
        } else if (html.compare(i, 4, "</a>") == 0) {
            out += "</a></b></font>";
            i += 4;
        } else {
            out += html[i++];
        }
    }
    if (i < html.size()) out.append(html, i, std::string::npos);
    return out;
}

double thumbY(double y, double ys, double ym) {
    constexpr double top = -260, bottom = 295;
    // A text with nothing to scroll (the connect message, a short text) shows its start: the thumb
    // sits at the top of its track, however far the field was placed down.
    if (ym >= ys) return top;
    return std::clamp(top + (bottom - top) * (y - ys) / (ym - ys), top, bottom);
}

bool isWebAddress(const std::string& url) {
    auto check = rt::device::checkAddress(url);
    return check.allowed && (check.scheme == "http" || check.scheme == "https");
}

}  // namespace game::privacy::policytext
