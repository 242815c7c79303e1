#pragma once
// One listener registration that its owner can take back: it remembers the dispatcher weakly
// (a dispatcher that is gone needs no removal) and the listener's id. Registering again first
// takes back the earlier registration, so a hook never holds two.
#include <memory>
#include <string>

#include "runtime/core/EventDispatcher.h"

namespace game::webgame {

class Hook {
public:
    Hook() = default;
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;
    ~Hook() { off(); }

    void on(rt::EventDispatcher* target, const std::string& type, rt::Listener fn) {
        off();
        if (!target) return;
        target_ = target->weak_from_this();
        id_ = target->addEventListener(type, std::move(fn));
    }
    void off() {
        if (auto t = target_.lock(); t && id_) t->removeEventListener(id_);
        target_.reset();
        id_ = 0;
    }
    bool active() const { return id_ != 0 && !target_.expired(); }

private:
    std::weak_ptr<rt::EventDispatcher> target_;
    rt::ListenerId id_ = 0;
};

}  // namespace game::webgame
