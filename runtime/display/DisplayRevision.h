#pragma once
// One counter for the whole display: every change that can alter what a display tree shows
// (placement, visibility, alpha, colour transform, filters, mask, drawn content, pixels of an
// image, the child lists) moves it on. A renderer that finds it where it was after its last frame
// knows that frame is still right and need not walk the tree again. A change off the stage moves
// it too; that costs one walk, never a wrong frame.
#include <atomic>
#include <cstdint>

namespace rt {

namespace detail {
inline std::atomic<std::uint64_t> displayRevision{1};
inline std::atomic<std::uint64_t> displayEpoch{1};
inline std::atomic<std::uint64_t> graphicsRevision{1};
}

inline void noteDisplayChange() { detail::displayRevision.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t displayRevision() { return detail::displayRevision.load(std::memory_order_relaxed); }

// Epochs order changes against the renderers' frames: a renderer starts a new epoch as it begins
// to walk a tree, and every object notes in itself (and its ancestors) the epoch of the latest
// change at or under it (DisplayObject::changeEpoch). A subtree whose epoch is older than the one
// a renderer's last walk began in has not changed since that walk.
inline std::uint64_t displayEpoch() { return detail::displayEpoch.load(std::memory_order_relaxed); }
inline std::uint64_t beginDisplayEpoch() { return detail::displayEpoch.fetch_add(1, std::memory_order_relaxed) + 1; }

// Drawn vector content does not know which objects show it, so its changes move no object's
// epoch. They move this counter instead: a renderer that finds it where it was when its last walk
// began knows that no graphics anywhere changed since (Graphics::version of each is then as read).
inline void noteGraphicsChange() { detail::graphicsRevision.fetch_add(1, std::memory_order_relaxed); }
inline std::uint64_t graphicsRevision() { return detail::graphicsRevision.load(std::memory_order_relaxed); }

// Sets a field and notes a change when the value is new.
template <class T, class V> inline void setShown(T& field, const V& value) {
    if (field == value) return;
    field = value;
    noteDisplayChange();
}

}  // namespace rt
