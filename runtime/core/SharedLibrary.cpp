/*
 * Opens a library through dlopen and keeps the failure text for the caller.
 */
#include "runtime/core/SharedLibrary.h"

#include <dlfcn.h>

namespace rt {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "cannot open " + soname_;
    }
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    void* fn = dlsym(handle_, name);
    if (!fn) error_ = soname_ + " has no function " + name;
    return fn;
}

}  // namespace rt
