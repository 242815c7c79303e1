// The consent controller's answer to the consent form opened from the Consent button: new rights for
// the publisher's installed-games registry (through the installed PublisherLink) and a summary of
// the consent in force.
#include "game/privacy/AdvertConsent.h"
#include "game/privacy/BootUp.h"
#include "game/privacy/CtrlEU.h"
#include "game/privacy/Redact.h"
#include "game/privacy/ServiceLinks.h"
#include "runtime/core/Log.h"

namespace game::privacy {

// Fills in the rights first, before the boot and consent check, so the publisher's registry
// follows a changed consent even when one of those two is missing and no summary can be written.
// From there on the method only reads state and writes it to the trace log between two ruled
// lines.
void CtrlEU::reloadRights() {
    auto* publisher = PublisherLink::installed();
    const std::optional<PublisherLink::Rights> registry = publisher ? publisher->reloadRights() : std::nullopt;
    auto consent = AdvertConsent::instance();
    if (!BootUp::hasInstance() || !consent) return;
    auto boot = BootUp::instance();
    auto yes = [](bool b) { return std::string(b ? "1" : "0"); };
    const std::string rule(40, '=');
    BootUp::log_trace(rule + " RESUME CONSENT BUTTON " + rule);
    BootUp::log_trace("ageToConsent " + yes(consent->ageToConsent()) + ", allEnabled " + yes(consent->allEnabled()));
    BootUp::log_trace("storage " + yes(consent->storageSupported()) + ", create personalised ads " +
                      yes(consent->createPersonalisedAdsSupported()) + ", select personalised ads " +
                      yes(consent->selectPersonalisedAdsSupported()) + ", measure " +
                      yes(consent->measureAdPerformanceSupported()));
    // Rating and region pass through rt::quoteOutside before they enter the log line; a region
    // that is not known prints as the text "null".
    BootUp::log_trace("content rating " + rt::quoteOutside(boot->getContentRating()) + ", region " +
                      rt::quoteOutside(boot->approximativeRegion().value_or("null")) + ", agree " + std::to_string(boot->agree()) +
                      ", isIBA " + yes(boot->isIBA()) + ", os " + boot->os());
    BootUp::log_trace("advertising id " + redact(boot->advertiserId()) + ", tracking id " + redact(boot->trackingId()) +
                      ", measure " + yes(consent->measureAdPerformanceSupported()));
    // Without a publisher, or without a registry behind it, registry is empty and both rights
    // print 0, so the log line looks the same as for a registry that grants neither.
    BootUp::log_trace("registry write " + (registry ? yes(registry->write) : "0") + ", read " +
                      (registry ? yes(registry->read) : "0"));
    // The three tags are read from the same three flags as the coppa values before them. The
    // form's own tag is worked out here: gdprSupported 1 with ageToConsent 0 prints 1, while
    // without gdprSupported it prints 0 whatever the age answer is.
    BootUp::log_trace("coppa " + yes(boot->isCoppa()) + ", coppa EU " + yes(boot->isCoppaEU()) + ", coppa world " +
                      yes(boot->isCoppaWR()) + "; child-directed tag " + yes(boot->isCoppa()) +
                      ", under-age tag " + yes(boot->isCoppaEU()) + ", non-personalised " + yes(boot->isCoppaWR()) +
                      "; form tagged under age " +
                      yes(consent->gdprSupported() && !consent->ageToConsent()));
    BootUp::log_trace(rule + " END RESUME " + rule);
}

}  // namespace game::privacy
