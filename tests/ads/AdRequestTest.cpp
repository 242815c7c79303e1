// Request tagging: the consent rules in their order, the content rating kept between requests, and
// the configuration the simulated network records for every load.
#include "ads/AdsFixture.h"

namespace adstest {
namespace {

using Rule = AdMobAsV3::ConsentRule;
using rt::services::MaxAdContentRating;
using rt::services::Tag;

TEST(AdRequestRules, FirstRuleThatHoldsApplies) {
    struct Case {
        const char* what;
        AdMobAsV3::ConsentFlags flags;
        Rule rule;
    } cases[] = {
        {"under age in the EU wins over the US child rule", {.coppa = true, .coppaEU = true}, Rule::UnderAgeOfConsent},
        {"US child", {.coppa = true, .coppaWR = true}, Rule::ChildDirected},
        {"child elsewhere", {.coppaWR = true}, Rule::NpaWorld},
        {"no interest-based ads, no funding choice", {.iba = false}, Rule::NpaOldConsent},
        {"no interest-based ads, funding choice skipped",
         {.iba = false, .fundingChoice = true, .skipFundingChoice = true},
         Rule::NpaOldConsent},
        {"no interest-based ads, funding choice answered", {.iba = false, .fundingChoice = true}, Rule::Normal},
        {"interest-based ads", {}, Rule::Normal},
    };
    for (const Case& c : cases) EXPECT_EQ(AdMobAsV3::consentRule(c.flags), c.rule) << c.what;
}

TEST(AdRequestRules, ContentRatingStartsAtGAndKeepsAConsentRating) {
    struct Case {
        const char* previous;
        const char* consent;
        const char* next;
    } cases[] = {
        {"G", "", "G"}, {"G", "PG", "PG"}, {"PG", "", "PG"}, {"PG", "X", "G"},
        {"T", "ma", "MA"}, {"MA", "T", "T"}, {"T", "unrated", "G"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdMobAsV3::nextContentRating(c.previous, c.consent), c.next) << c.previous << " + " << c.consent;
}

// The built-in consent of a headless run leaves interest-based ads off; a consent taken by the ad
// network's own form (funding choice answered, not skipped) keeps the requests personalised, so the
// tables below see the child rules and ratings alone.
void consentByTheAdNetworksForm() {
    game::privacy::PrivacyPolicy::INS().setGlobalValue("int_fundingchoice", 1);
    game::privacy::PrivacyPolicy::INS().setGlobalValue("int_skip_fundingchoice", 0);
}

// The consent values as the privacy kit holds them, through a whole run: every load carries the
// configuration in force, the tags are only ever set, and NPA goes on the request itself.
TEST_F(AdsTest, LoadsCarryTheConfigurationOfTheConsentValues) {
    startToHome();
    consentByTheAdNetworksForm();
    const std::vector<const char*> flags = {"int_coppa_eu", "int_coppa", "int_coppa_wr"};
    auto only = [&](const char* on, const char* rating) {
        for (const char* f : flags) setConsent(f, on && std::string(f) == on ? 1 : 0);
        setConsent("str_content_rating", rating);
    };
    struct Case {
        const char* flag;
        const char* rating;
        bool npa;
        MaxAdContentRating max;
        Tag underAge, childDirected;
    } cases[] = {
        {nullptr, "", false, MaxAdContentRating::G, Tag::Unspecified, Tag::Unspecified},
        {"int_coppa_wr", "PG", true, MaxAdContentRating::PG, Tag::Unspecified, Tag::Unspecified},
        {nullptr, "", false, MaxAdContentRating::PG, Tag::Unspecified, Tag::Unspecified},
        {"int_coppa", "T", false, MaxAdContentRating::T, Tag::Unspecified, Tag::True},
        {"int_coppa_eu", "nonsense", false, MaxAdContentRating::G, Tag::True, Tag::True},
        {nullptr, "MA", false, MaxAdContentRating::MA, Tag::True, Tag::True},
    };
    // Earlier runs of the fixture may have set tags: start from a clean configuration.
    net().setRequestConfiguration({});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag ? c.flag : "no flag") + " / '" + c.rating + "'");
        only(c.flag, c.rating);
        const size_t before = net().loads().size();
        ASSERT_TRUE(ad().interstitial->load(ad().buildAdRequest()));
        ASSERT_EQ(net().loads().size(), before + 1);
        const auto& load = net().loads().back();
        EXPECT_EQ(load.request.nonPersonalisedAds, c.npa);
        EXPECT_EQ(load.configuration.maxAdContentRating, c.max);
        EXPECT_EQ(load.configuration.tagForUnderAgeOfConsent, c.underAge);
        EXPECT_EQ(load.configuration.tagForChildDirectedTreatment, c.childDirected);
    }
}

// The child-directed argument of the constructor is not what decides: the consent flags are.
TEST_F(AdsTest, ChildDirectedComesFromTheFlagsNotTheArgument) {
    startToHome();
    consentByTheAdNetworksForm();
    for (const char* f : {"int_coppa_eu", "int_coppa", "int_coppa_wr"}) setConsent(f, 0);
    net().setRequestConfiguration({});
    auto other = std::make_shared<AdMobAsV3>(nullptr, "b", "i", "b", "i", 700, 500, /*isChildDirected=*/true);
    other->buildAdRequest();
    EXPECT_EQ(net().requestConfiguration().tagForChildDirectedTreatment, Tag::Unspecified);
    EXPECT_TRUE(log_.contains("normal ads served"));
}

}  // namespace
}  // namespace adstest
