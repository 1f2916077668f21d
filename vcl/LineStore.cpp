#include "vcl/LineStore.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

namespace vcl {

namespace {

// A block is one huge page where the system grants it: in ordinary pages, a
// long log's blocks cost page faults, most of the time its lines take to
// store (bench/README.md, "Figures behind the code").
constexpr int BlockShift = 21;
constexpr std::size_t BlockSize = std::size_t{1} << BlockShift;
constexpr int LengthBits = 17;
static_assert(LineStore::MaxLineBytes < (std::size_t{1} << LengthBits));
static_assert(LineStore::MaxLineBytes <= BlockSize);

// Mapped rather than allocated: a cleared log gives its memory back to the
// system at once, where the heap could keep it. The first block of a list
// stays in ordinary pages, touched as lines come: most lists stay small.
char* NewBlock(bool first) {
    const std::size_t mapped = first ? BlockSize : 2 * BlockSize;
    void* area =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        throw std::bad_alloc();
    char* block = static_cast<char*>(area);
    if (first)
        return block;
    // A huge page must start on its own size: keep the aligned part.
    char* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(block) + BlockSize - 1) & ~(BlockSize - 1));
    if (aligned > block)
        ::munmap(block, static_cast<std::size_t>(aligned - block));
    if (aligned + BlockSize < block + mapped)
        ::munmap(aligned + BlockSize,
                 static_cast<std::size_t>(block + mapped - aligned) - BlockSize);
    ::madvise(aligned, BlockSize, MADV_HUGEPAGE);
    return aligned;
}

} // namespace

LineStore::~LineStore() {
    Clear();
}

void LineStore::Append(std::string_view bytes) {
    const std::size_t size = bytes.size() <= MaxLineBytes ? bytes.size() : MaxLineBytes;
    if (blocks_.empty() || BlockSize - used_ < size) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(NewBlock(blocks_.empty()));
        used_ = 0;
    }
    if (size_ % IndexChunk == 0)
        index_.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(IndexChunk));
    if (size > 0)
        std::memcpy(blocks_.back() + used_, bytes.data(), size);
    const std::uint64_t offset = ((blocks_.size() - 1) << BlockShift) + used_;
    index_.back()[size_ % IndexChunk] = offset << LengthBits | size;
    ++size_;
    used_ += size;
}

std::string_view LineStore::Line(std::size_t index) const {
    const std::uint64_t line = index_[index >> IndexShift][index % IndexChunk];
    const std::uint64_t offset = line >> LengthBits;
    const std::size_t size = line & ((std::uint64_t{1} << LengthBits) - 1);
    return {blocks_[offset >> BlockShift] + (offset & (BlockSize - 1)), size};
}

void LineStore::Clear() {
    for (char* block : blocks_)
        ::munmap(block, BlockSize);
    blocks_ = {};
    used_ = 0;
    index_.clear();
    index_.shrink_to_fit();
    size_ = 0;
}

} // namespace vcl
