#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vcl {

// The lines of a list box, kept compactly: their bytes one after another in
// blocks of 2 MiB, and one 64-bit word a line for where they are. A log of a
// million short lines costs little more than their bytes, where one object a
// line (a widget's item, a std::string) would cost several times as much.
// Blocks come straight from the system and go back to it on Clear.
class LineStore {
public:
    // The longest line stored; a list shows longer ones cut.
    static constexpr std::size_t MaxLineBytes = (std::size_t{1} << 17) - 1;

    LineStore() = default;
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;
    ~LineStore();

    // Keeps the first MaxLineBytes of `bytes`.
    void Append(std::string_view bytes);
    std::string_view Line(std::size_t index) const;
    std::size_t Size() const { return size_; }
    // Drops every line and gives the memory back.
    void Clear();

private:
    static constexpr int IndexShift = 16;
    static constexpr std::size_t IndexChunk = std::size_t{1} << IndexShift;

    // A line never straddles two blocks: where it does not fit in the rest
    // of the last block, it starts a new one.
    std::vector<char*> blocks_;
    std::size_t used_ = 0; // bytes of the last block in use
    // Per line: its offset in the blocks laid end to end, and its length;
    // in chunks, so that growing never copies what is there.
    std::vector<std::unique_ptr<std::uint64_t[]>> index_;
    std::size_t size_ = 0;
};

} // namespace vcl
