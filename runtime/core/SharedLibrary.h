#pragma once
// A shared library opened by name while the program runs, for the libraries only some runs need
// (the window's and the sound device's, the network's): a run that never needs one never maps it
// and the libraries it pulls in, which would otherwise be a large part of start-up. A library
// stays loaded until the process ends (threads it started may still run code of it).
#include <string>

namespace rt {

class SharedLibrary {
public:
    // Opens the library (and what it needs) now; a failure is kept in error().
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    // Looks a function up by its name; false, with error() naming it, when the library lacks it.
    template <class F> bool bind(F& fn, const char* name) {
        fn = reinterpret_cast<F>(symbol(name));
        return fn != nullptr;
    }

private:
    void* symbol(const char* name);
    void* handle_ = nullptr;
    std::string soname_;
    std::string error_;
};

}  // namespace rt
