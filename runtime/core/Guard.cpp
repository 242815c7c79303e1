/*
 * Turns the exception being handled into text by rethrowing it and matching its type, then logs it
 * as one line.
 */
#include "runtime/core/Guard.h"

#include "runtime/core/Log.h"

namespace rt {

std::string currentErrorText() {
    try {
        // With no exception in flight, this would call std::terminate.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s ? s : "(null)";
    } catch (...) {
        return "an error of unknown type";
    }
}

void reportUncaught(std::string_view prefix, std::string_view where) {
    std::string line(UNCAUGHT_ERROR);
    line += where;
    line += ": ";
    line += currentErrorText();
    log(prefix, line);
}

}  // namespace rt
