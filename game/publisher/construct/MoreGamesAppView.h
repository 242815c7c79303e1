#pragma once
// The full-screen "more games" list: a header with its caption and close button, eleven pooled rows
// recycled two at a time as the list scrolls (drag with fling, or the two arrows held), and a tap on
// a row that hands its entry to the click operation.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/publisher/GameInfo.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"

namespace game::publisher {

class MoreGamesAppView {
public:
    static constexpr int BTN_H = 128;
    static constexpr int BTN_BORDER_OFFSET = 75;
    static constexpr int BTN_SCROLL_SPD = 36;
    static constexpr int VISIBLE_BUTTONS_ON_SCREEN = 8;
    static constexpr int POOL = 11;
    // A row's icon side in stage units, and the side an icon is kept at: twice that, for sharp screens.
    static constexpr int ICON_SIDE = 108;
    static constexpr int KEPT_ICON_SIDE = 2 * ICON_SIDE;
    static constexpr double DESIGN_W = 1280, DESIGN_H = 960;
    // The row container's position with the list at its start.
    static constexpr double TOP = 384;

    using EntryAt = std::function<GameInfoPtr(int index)>;
    using Click = std::function<void(const GameInfoPtr&)>;

    MoreGamesAppView(EntryAt entryAt, Click click);
    ~MoreGamesAppView();
    MoreGamesAppView(const MoreGamesAppView&) = delete;
    MoreGamesAppView& operator=(const MoreGamesAppView&) = delete;

    // Takes the keys as the list and draws every pooled row again.
    void redraw(const std::vector<std::string>& keys);
    // Moves the stage pointer handlers to this stage and opens the view.
    void show(rt::Stage& stage);
    void show(rt::Stage* stage) {
        if (stage) show(*stage);
    }
    const std::vector<std::string>& keys() const { return keys_; }
    // Open: the skin is on the display.
    bool visible() const;
    void setVisible(bool open);

    // --- for tests and the dump ---
    const std::shared_ptr<rt::MovieClip>& skin() const { return skin_; }
    // The scroll offset: how far the list has moved up from its start.
    double offset() const { return TOP - rowsY(); }
    // The largest offset of the current list.
    double endOffset() const;
    int poolIndex() const { return k_; }
    // The entry index each pooled row shows, in pool order.
    std::vector<int> rowIndexes() const;
    std::size_t size() const { return keys_.size(); }

private:
    struct Row {
        std::shared_ptr<rt::MovieClip> clip;
        int inx = 0;
        GameInfoPtr gl;
        std::shared_ptr<rt::DisplayObject> picture;
    };
    void build();
    void writeTexts(Row& row);
    void drawRow(Row& row, int index);
    void drawIcon(Row& row);
    void onFrame();
    void moveList(int step);
    double rowsY() const;
    void detachStage();
    Row* rowOf(const rt::DisplayObject* target);

    EntryAt entryAt_;
    Click click_;
    std::vector<std::string> keys_;
    std::shared_ptr<rt::MovieClip> skin_;
    std::shared_ptr<rt::Sprite> list_;
    std::shared_ptr<rt::Sprite> rows_;
    std::vector<Row> pool_;  // pool_[j] shows entry 2k + j
    int k_ = 0;

    std::weak_ptr<rt::Stage> stage_;
    std::vector<rt::ListenerId> stageListeners_;

    bool pressed_ = false;
    bool wasPressed_ = false;
    bool scrolling_ = false;
    double lastY_ = 0;
    double speed_ = 0;
    double fling_ = 0;
    double arrowSpeed_ = 0;
    const rt::DisplayObject* hitRow_ = nullptr;
    int circleFrame_ = 1;
};

}  // namespace game::publisher
