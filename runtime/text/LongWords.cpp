#include "runtime/text/LongWords.h"

namespace rt::text::detail {
namespace {

constexpr const char* kZeroWidthSpace = "\xE2\x80\x8B";  // U+200B

// Characters after which a line may always break. Stretches between them are the candidates; most
// text has one every few characters and is never looked at further.
bool breaksAfter(gunichar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x3000 || c == 0x200B || c == 0x2028 ||
           c == 0x2029;
}

// Adds to `at` every character boundary of the stretch [begin, end) (code points) that lies inside
// a gap of more than kLongWord characters between two line-break opportunities.
void findGaps(const std::string& text, const std::vector<int>& offsets, int begin, int end, PangoLanguage* language,
              std::vector<int>& at) {
    const int n = end - begin;
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(n) + 1);
    pango_get_log_attrs(text.data() + offsets[begin], offsets[end] - offsets[begin], -1, language, attrs.data(),
                        n + 1);
    int last = 0;  // the stretch starts after a break (or at the text's start)
    for (int k = 1; k <= n; ++k) {
        if (k < n && !attrs[k].is_line_break) continue;
        if (k - last > kLongWord)
            for (int i = last + 1; i < k; ++i)
                if (attrs[i].is_cursor_position) at.push_back(begin + i);
        last = k;
    }
}

}  // namespace

void openLongWords(std::string& text, std::vector<int>& offsets, PangoLanguage* language) {
    const int count = static_cast<int>(offsets.size()) - 1;
    if (count <= kLongWord) return;
    std::vector<int> at;  // code points that get a space before them, ascending
    int begin = 0;
    for (int i = 0; i <= count; ++i) {
        const bool end = i == count || breaksAfter(g_utf8_get_char(text.data() + offsets[i]));
        if (!end) continue;
        if (i - begin > kLongWord) findGaps(text, offsets, begin, i, language, at);
        begin = i + 1;
    }
    if (at.empty()) return;
    std::string out;
    out.reserve(text.size() + 3 * at.size());
    std::vector<int> moved(offsets.size());
    std::size_t next = 0;
    for (int i = 0; i < count; ++i) {
        if (next < at.size() && at[next] == i) {
            out += kZeroWidthSpace;
            ++next;
        }
        moved[i] = static_cast<int>(out.size());
        out.append(text, offsets[i], offsets[i + 1] - offsets[i]);
    }
    moved[count] = static_cast<int>(out.size());
    text = std::move(out);
    offsets = std::move(moved);
}

}  // namespace rt::text::detail
