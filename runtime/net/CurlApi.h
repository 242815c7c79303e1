#pragma once
// libcurl, opened when the first request is made: a run that fetches nothing never loads it and
// the libraries it pulls in (TLS, compression, name lookup). Its functions are called through this
// table, by their own names.
#include <curl/curl.h>

// curl.h wraps these two in type-checking macros of the same names, which would turn a call
// through the table into a call of the macro.
#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace rt::net {

#if LIBCURL_VERSION_NUM >= 0x075000
#define RT_CURL_URL_STRERROR(X) X(curl_url_strerror)
#else
#define RT_CURL_URL_STRERROR(X)
#endif

#define RT_CURL_FUNCTIONS(X)                                                                          \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup)                 \
    X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_easy_escape) X(curl_free)    \
    X(curl_slist_append) X(curl_slist_free_all) X(curl_multi_init) X(curl_multi_cleanup)              \
    X(curl_multi_add_handle) X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read) \
    X(curl_url) X(curl_url_cleanup) X(curl_url_set) RT_CURL_URL_STRERROR(X)

#define RT_CURL_POINTER(name) decltype(&::name) name = nullptr;
struct Curl {
    RT_CURL_FUNCTIONS(RT_CURL_POINTER)
};
#undef RT_CURL_POINTER

// libcurl's functions, with curl_global_init done, or nullptr
// when the library cannot be opened or initialised (logged once, "[Http] ").
const Curl* curl();

}  // namespace rt::net
