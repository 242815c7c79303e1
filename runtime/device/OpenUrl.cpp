/*
 * Checks an address, then either records it or hands it to a child process running xdg-open.
 * openUrl() runs the steps in order: checkAddress() decides, record mode stops there,
 * desktopAddress() rewrites store schemes and startOpener() spawns without waiting. One State
 * holds the mode, the list of addresses and the ids of started children, so reapOpeners() or
 * waitForOpeners() has to be called later to collect them; until then finished children remain as
 * zombies.
 */
#include "runtime/device/OpenUrl.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/core/Log.h"

extern char** environ;

namespace rt::device {
namespace {

constexpr std::string_view kPrefix = "[Device] ";
constexpr std::size_t kMaxLength = 8192;

struct State {
    // Only the variable's presence counts, so an empty value also turns recording on; it is read
    // once, when state() is first used.
    bool recordOnly = std::getenv("DENTIST_TEST_MODE") != nullptr;
    std::vector<std::string> opened;
    std::vector<pid_t> children;
};

State& state() {
    static State s;
    return s;
}

std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The scheme for a log line: at most 20 characters, non-printable ones replaced.
std::string printableScheme(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 20)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return out;
}

// Scheme and host only: the rest of an address may carry keys or ids that do not belong in logs.
std::string forLog(std::string_view url) {
    std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return printableScheme(url.substr(0, url.find(':'))) + ":…";
    // A query directly after the host ends the kept part too; the added "/…" only marks that
    // something was cut.
    std::size_t end = url.find_first_of("/?#", sep + 3);
    return std::string(url.substr(0, end == std::string_view::npos ? url.size() : end)) +
           (end == std::string_view::npos ? "" : "/…");
}

bool startOpener(const std::string& address) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    std::array<char*, 3> argv{program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, and success says only that
    // the child started; its exit status shows up in reapOpeners().
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        rt::log(kPrefix, std::string("cannot start xdg-open: ") + std::strerror(rc));
        return false;
    }
    state().children.push_back(pid);
    return true;
}

}  // namespace

AddressCheck checkAddress(std::string_view url) {
    AddressCheck out;
    std::size_t colon = url.find(':');
    // Filled before the checks so that early refusals can still be logged with a scheme; without a
    // colon it stays empty.
    out.scheme = lower(printableScheme(url.substr(0, colon == std::string_view::npos ? 0 : colon)));
    if (url.empty() || url.size() > kMaxLength) {
        out.reason = url.empty() ? "empty address" : "address too long";
        return out;
    }
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            out.reason = "control character or blank in the address";
            return out;
        }
    }
    if (colon == std::string_view::npos || colon == 0) {
        out.reason = "no scheme";
        return out;
    }
    std::string scheme = lower(url.substr(0, colon));
    out.scheme = scheme;
    if (scheme != "http" && scheme != "https" && scheme != "market" && scheme != "itms-apps" &&
        scheme != "itms-appss") {
        out.reason = "scheme not allowed";
        return out;
    }
    if (url.substr(colon, 3) != "://") {
        out.reason = "no // after the scheme";
        return out;
    }
    std::string_view rest = url.substr(colon + 3);
    // The host part ends at the first slash, question mark or hash, so an @ further along, as in a
    // path, does not cause a refusal.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty()) {
        out.reason = "no host";
        return out;
    }
    if (authority.find('@') != std::string_view::npos || authority.find('\\') != std::string_view::npos) {
        out.reason = "credentials or a backslash in the host part";
        return out;
    }
    out.allowed = true;
    return out;
}

std::string desktopAddress(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return std::string(url);
    std::string scheme = lower(url.substr(0, colon));
    // The length test keeps substr() from throwing on short text such as "market:", since this
    // function can also be called with unchecked input.
    std::string_view rest = url.size() >= colon + 3 ? url.substr(colon + 3) : std::string_view{};
    if (scheme == "market") {
        // market://details?id=..., market://search?q=..., market://dev?id=...
        if (rest.rfind("search", 0) == 0) return "https://play.google.com/store/" + std::string(rest);
        // Anything but a search goes under apps/: "details?id=x" becomes
        // "store/apps/details?id=x", while "search?q=x" goes straight under store/.
        return "https://play.google.com/store/apps/" + std::string(rest);
    }
    if (scheme == "itms-apps" || scheme == "itms-appss") return "https://" + std::string(rest);
    return std::string(url);
}

OpenResult openUrl(std::string_view url) {
    AddressCheck check = checkAddress(url);
    if (!check.allowed) {
        rt::log(kPrefix, "refused to open an address (scheme '" + check.scheme + "'): " + check.reason);
        return OpenResult::Refused;
    }
    State& s = state();
    if (s.recordOnly) {
        s.opened.emplace_back(url);
        rt::log(kPrefix, "recorded the address " + forLog(url) + " (not opened in record mode)");
        return OpenResult::Recorded;
    }
    std::string address = desktopAddress(url);
    rt::log(kPrefix, "opening " + forLog(address));
    if (!startOpener(address)) return OpenResult::Failed;
    // Listed as the caller wrote it, not as rewritten for the desktop, and only once the child has
    // started.
    s.opened.emplace_back(url);
    return OpenResult::Opened;
}

void setRecordOnly(bool on) { state().recordOnly = on; }
bool recordOnly() { return state().recordOnly; }
const std::vector<std::string>& openedUrls() { return state().opened; }
void clearOpenedUrls() { state().opened.clear(); }

void reapOpeners() {
    auto& children = state().children;
    for (auto it = children.begin(); it != children.end();) {
        int status = 0;
        // WNOHANG makes this return 0 while the child runs, so the frame does not wait; status is
        // meaningful only when the pid comes back.
        pid_t r = ::waitpid(*it, &status, WNOHANG);
        if (r == 0) {
            ++it;
            continue;
        }
        if (r == *it && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            rt::log(kPrefix,
                    "xdg-open could not open the address (status " + std::to_string(WEXITSTATUS(status)) + ")");
        it = children.erase(it);  // finished, or not our child any more (ECHILD)
    }
}

void waitForOpeners() {
    for (pid_t pid : state().children) {
        int status = 0;
        // A signal can interrupt the wait, so EINTR retries; any other error moves on to the next
        // child.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    state().children.clear();
}

}  // namespace rt::device
