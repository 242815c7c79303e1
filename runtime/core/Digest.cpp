/*
 * Copies GLib's digest string into a std::string and frees the original; a null result gives an
 * empty string.
 */
#include "runtime/core/Digest.h"

#include <glib.h>

namespace rt {

std::string sha256Hex(std::string_view bytes) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                             bytes.size());
    std::string out = hex ? hex : "";
    g_free(hex);
    return out;
}

}  // namespace rt
