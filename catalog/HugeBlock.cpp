/*
 * Maps anonymous memory and keeps two addresses: the one mmap returned, which munmap needs back,
 * and the aligned one handed to callers. A move takes both and empties its source, so one owner
 * unmaps.
 */
#include "catalog/HugeBlock.h"

#include <cstdint>
#include <sys/mman.h>
#include <utility>

namespace catalog {

namespace {
constexpr std::size_t Huge = std::size_t{2} << 20;
}

HugeBlock::HugeBlock(HugeBlock&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)), length_(std::exchange(other.length_, 0)),
      data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

HugeBlock& HugeBlock::operator=(HugeBlock&& other) noexcept {
    // Without this test a self-move would unmap the block it is meant to keep.
    if (this != &other) {
        Release();
        base_ = std::exchange(other.base_, nullptr);
        length_ = std::exchange(other.length_, 0);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

HugeBlock::~HugeBlock() {
    Release();
}

void HugeBlock::Release() {
    if (base_ != nullptr)
        ::munmap(base_, length_);
    base_ = nullptr;
    data_ = nullptr;
    length_ = size_ = 0;
}

bool HugeBlock::Allocate(std::size_t size) {
    Release();
    // For 3 MiB, rounded is 4 MiB and length 6 MiB; size 0 still maps 2 MiB.
    const std::size_t rounded = (size + Huge - 1) / Huge * Huge;
    const std::size_t length = rounded + Huge;
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    // Skips less than Huge bytes, so `rounded` bytes still fit; the mask needs Huge to be a power
    // of two.
    char* aligned = reinterpret_cast<char*>((address + Huge - 1) & ~(Huge - 1));
    ::madvise(aligned, rounded, MADV_HUGEPAGE);
    base_ = p;
    length_ = length;
    data_ = aligned;
    size_ = size;
    return true;
}

} // namespace catalog
