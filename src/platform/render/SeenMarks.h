#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Which slots of a list cameras saw this frame and which the frame before, so that each renderer's
// visible flag is written only when it changes and a frame's work grows with what is seen, not with
// the length of the list. Slots follow the list: add() appends one, remove() moves the last into
// the freed one.
class SeenMarks {
public:
    void add() { marks_.push_back(0); }
    void remove(std::size_t slot) {
        marks_[slot] = marks_.back();
        marks_.pop_back();
        seenStale_ = true;  // slot numbers in seen_ moved
    }
    void clear() {
        marks_.clear();
        seen_.clear();
        now_.clear();
        seenStale_ = false;
    }

    void see(std::size_t slot) {
        if (marks_[slot] & kNow) return;
        marks_[slot] |= kNow;
        now_.push_back(static_cast<std::uint32_t>(slot));
    }
    // Ends the frame: `write(slot, visible)` for each slot whose state changed since the last one.
    template <class Write>
    void finish(Write write) {
        refreshSeen();
        for (std::uint32_t s : now_)
            if (!(marks_[s] & kSeen)) write(s, true);
        for (std::uint32_t s : seen_) {
            if (!(marks_[s] & kNow)) write(s, false);
            marks_[s] = 0;
        }
        for (std::uint32_t s : now_) marks_[s] = kSeen;
        std::swap(seen_, now_);
        now_.clear();
    }
    // Nothing is seen any more: `write(slot, false)` for each slot seen last.
    template <class Write>
    void forget(Write write) {
        refreshSeen();
        for (std::uint32_t s : seen_) {
            write(s, false);
            marks_[s] = 0;
        }
        seen_.clear();
    }
    // Slots seen in the last finished frame.
    std::size_t seenCount() const { return seen_.size(); }

private:
    static constexpr std::uint8_t kSeen = 1, kNow = 2;
    void refreshSeen() {
        if (!seenStale_) return;
        seen_.clear();
        for (std::size_t i = 0; i < marks_.size(); ++i)
            if (marks_[i] & kSeen) seen_.push_back(static_cast<std::uint32_t>(i));
        seenStale_ = false;
    }

    std::vector<std::uint8_t> marks_;
    std::vector<std::uint32_t> seen_, now_;
    bool seenStale_ = false;
};
