// A text field's HTML: what the field gives back reads back to the same text and runs, however
// many runs and whatever characters it holds; entities are decoded, text that only looks like one
// is kept.
#include <gtest/gtest.h>

#include <string>

#include "runtime/display/TextField.h"

namespace rt {
namespace {

TEST(TextFieldHtml, TheFieldsHtmlReadsBackToTheSameTextAndRuns) {
    std::string html;
    const char* words[] = {"tooth", "dent\xC3\xA9", "\xE6\xAD\xAF", "a&amp;b", "x&lt;y", "\xF0\x9F\x98\x80"};
    for (int i = 0; i < 3000; ++i) {
        const std::string word = words[i % 6];
        switch (i % 4) {
            case 0: html += "<b>" + word + "</b> "; break;
            case 1: html += "<a href=\"https://example.org/" + std::to_string(i) + "\">" + word + "</a><br>"; break;
            case 2: html += "<font color=\"#FF9715\" size=\"30\">" + word + "</font>"; break;
            default: html += word + " ";
        }
    }
    TextField first;
    first.setHtmlText(html);
    ASSERT_GT(first.runs().size(), 2000u);
    TextField second;
    second.setHtmlText(first.htmlText());
    EXPECT_EQ(second.text(), first.text());
    EXPECT_TRUE(second.runs() == first.runs());
}

TEST(TextFieldHtml, EntitiesAndTextThatOnlyLooksLikeThem) {
    const std::string ampersands(5000, '&');
    struct Case {
        std::string html, text;
    } cases[] = {
        {"a &amp; b &lt;p&gt; &quot;", "a & b <p> \""},
        {"&#233;t&#xE9;", "\xC3\xA9t\xC3\xA9"},
        {"AT&T and more", "AT&T and more"},
        {"a&" + std::string(20, 'y') + ";", "a&" + std::string(20, 'y') + ";"},
        {ampersands + "&amp;", ampersands + "&amp;"},
        {ampersands + "x", ampersands + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.substr(0, 40));
        TextField tf;
        tf.setHtmlText(c.html);
        EXPECT_EQ(tf.text(), c.text);
    }
}

}  // namespace
}  // namespace rt
