#pragma once
// The plain deferred action: calls the function it was made with.
#include <functional>
#include <memory>
#include <utility>

#include "game/webgame/handler/IHandlerAction.h"

namespace game::webgame {

class HandlerAction : public IHandlerAction {
public:
    explicit HandlerAction(std::function<void()> fn) : fn_(std::move(fn)) {}
    void excute() override {
        if (fn_) fn_();
    }
    static std::shared_ptr<HandlerAction> make(std::function<void()> fn) {
        return std::make_shared<HandlerAction>(std::move(fn));
    }

private:
    std::function<void()> fn_;
};

}  // namespace game::webgame
