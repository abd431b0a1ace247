/*
 * Moves numbers between memory and a byte layout that does not depend on the host's byte order.
 * The writer appends to the caller's vector; the reader moves a cursor over a span and returns
 * false when too few bytes are left. The wider, signed and float types go through u32 on both
 * sides, so the order is set in one place. Nothing in the bytes names a field, so writeNavSettings
 * and readNavSettings must list the same fields in the same order.
 */
#pragma once

#include "platform/nav/NavMeshTypes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Little-endian writing and bounds-checked reading of the baked file's fields.
class NavByteWriter {
public:
    explicit NavByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void u32(std::uint32_t v) {
        // Lowest byte first: 0x11223344 is written as 44 33 22 11.
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void bytes(std::span<const std::uint8_t> b) {
        const std::size_t at = out_.size();
        out_.resize(at + b.size());
        if (!b.empty()) std::memcpy(out_.data() + at, b.data(), b.size());
    }

private:
    // Held by reference, so the vector must outlive the writer.
    std::vector<std::uint8_t>& out_;
};

class NavByteReader {
public:
    explicit NavByteReader(std::span<const std::uint8_t> in) : in_(in) {}
    // The cursor moves only after a length check, so it never passes the end and this cannot wrap.
    std::size_t remaining() const { return in_.size() - pos_; }
    std::size_t position() const { return pos_; }
    bool u32(std::uint32_t& v) {
        if (remaining() < 4) return false;
        v = 0;
        // Widened before the shift, as a plain byte would become a signed int and could reach its
        // sign bit.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool u64(std::uint64_t& v) {
        std::uint32_t lo = 0, hi = 0;
        // If only the low half is there, the cursor has already moved 4 bytes, but `v` is
        // untouched.
        if (!u32(lo) || !u32(hi)) return false;
        v = lo | (static_cast<std::uint64_t>(hi) << 32);
        return true;
    }
    bool i32(std::int32_t& v) {
        std::uint32_t u = 0;
        if (!u32(u)) return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool f32(float& v) {
        std::uint32_t u = 0;
        if (!u32(u)) return false;
        v = std::bit_cast<float>(u);
        return true;
    }
    // A view of the next `size` bytes; false when the input is shorter.
    bool bytes(std::size_t size, std::span<const std::uint8_t>& out) {
        if (remaining() < size) return false;
        // Nothing is copied, so the view is valid only as long as the input.
        out = in_.subspan(pos_, size);
        pos_ += size;
        return true;
    }

private:
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
};

// The settings in their fixed order (the file header and the content hash both use it).
inline void writeNavSettings(NavByteWriter& w, const NavBakeSettings& s) {
    w.f32(s.cellSize);
    w.f32(s.cellHeight);
    w.f32(s.agentRadius);
    w.f32(s.agentHeight);
    w.f32(s.agentClimb);
    w.f32(s.agentMaxSlope);
    w.i32(s.minRegionSize);
    w.i32(s.mergeRegionSize);
    w.f32(s.edgeMaxLength);
    w.f32(s.edgeMaxError);
    w.f32(s.detailSampleDistance);
    w.f32(s.detailSampleMaxError);
    w.i32(s.tileSize);
}

inline bool readNavSettings(NavByteReader& r, NavBakeSettings& s) {
    // Reading stops at the first field that is cut short, with the fields before it already
    // overwritten in `s`.
    return r.f32(s.cellSize) && r.f32(s.cellHeight) && r.f32(s.agentRadius) && r.f32(s.agentHeight) &&
           r.f32(s.agentClimb) && r.f32(s.agentMaxSlope) && r.i32(s.minRegionSize) &&
           r.i32(s.mergeRegionSize) && r.f32(s.edgeMaxLength) && r.f32(s.edgeMaxError) &&
           r.f32(s.detailSampleDistance) && r.f32(s.detailSampleMaxError) && r.i32(s.tileSize);
}

// Empty when the settings can be baked with, else what is wrong with them.
std::string navSettingsProblem(const NavBakeSettings& s);
