/*
 * Puts a score into a new text field, adds it to the container given earlier and lets a tween
 * lift, fade and finally remove it. The container is held weakly, so addText also returns null
 * once it has been destroyed.
 */
#include "game/webgame/utils/TextUpUtis.h"

#include <string>

#include "runtime/core/Log.h"
#include "runtime/tween/Tween.h"

namespace game::webgame {

void TextUpUtis::initContainer(const std::shared_ptr<rt::DisplayObjectContainer>& container) {
    m_container = container;
}

std::shared_ptr<rt::TextField> TextUpUtis::addText(int score, std::optional<rt::Point> point) {
    auto container = m_container.lock();
    if (!container) {
        rt::log("[TextUpUtis] ", "no container: initContainer() was not called; text skipped");
        return nullptr;
    }
    auto field = std::make_shared<rt::TextField>();
    rt::TextFormat format;
    format.font = "Microsoft YaHei";
    format.size = 40;
    format.color = 0x00FF00;
    format.bold = true;
    field->setDefaultTextFormat(format);
    field->setAutoSize(rt::TextField::AutoSize::Center);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setText(std::to_string(score));
    // The point is the field's start; from the default y of 340 the tween ends at 90.
    rt::Point at = point.value_or(rt::Point{512, 340});
    field->setX(at.x);
    field->setY(at.y);
    container->addChild(field);
    // The callback holds the field weakly and checks its parent, since the field may have been
    // removed or destroyed before the tween ends.
    std::weak_ptr<rt::TextField> weak = field;
    rt::tween::Tween::to(field, 2, {{"alpha", 0.3}, {"y", at.y - 250}},
                         {.ease = rt::tween::ease::quadOut, .onComplete = [weak] {
                              auto f = weak.lock();
                              if (f && f->parent()) f->parent()->removeChild(f.get());
                          }});
    return field;
}

}  // namespace game::webgame
