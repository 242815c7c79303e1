/*
 * Keeps the installed root and publisher link as bare pointers it does not own; a later install
 * replaces the earlier one, whose own uninstall then leaves the newer one in place.
 */
#include "game/privacy/ServiceLinks.h"

namespace game::privacy {
namespace {
AppRoot* s_root = nullptr;
PublisherLink* s_publisher = nullptr;
}  // namespace

AppRoot* AppRoot::installed() { return s_root; }
void AppRoot::install(AppRoot* root) { s_root = root; }
void AppRoot::uninstall(const AppRoot* root) {
    if (s_root == root) s_root = nullptr;
}

PublisherLink* PublisherLink::installed() { return s_publisher; }
void PublisherLink::install(PublisherLink* link) { s_publisher = link; }
void PublisherLink::uninstall(const PublisherLink* link) {
    if (s_publisher == link) s_publisher = nullptr;
}

}  // namespace game::privacy
