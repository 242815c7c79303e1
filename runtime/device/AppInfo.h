#pragma once
// The application's identity as the platform reports it: one place for the id and the version that
// the rating store name, the store addresses and the consent service's requests are built from.

namespace rt::device {

// The application id that the runtime's application object reports (AIR ids begin with "air.").
inline constexpr const char* APPLICATION_ID = "air.com.orvandi.toothclinic";
// The version number as the application descriptor declares it.
inline constexpr const char* APPLICATION_VERSION = "1.0.0";
// The name shown in system dialogs ("Tooth Clinic would like to send you notifications").
inline constexpr const char* APPLICATION_NAME = "Tooth Clinic";
// The numeric App Store id used in store addresses on the ios profile.
inline constexpr const char* APP_STORE_ID = "1000000001";

}  // namespace rt::device
