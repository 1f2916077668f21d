#pragma once

#include <cstddef>

// A block of memory in huge pages where the system agrees: a page first
// touched costs a fault, and a table's blocks in ordinary pages cost the
// commands a good part of their time (bench/README.md, "Figures behind the
// code"). A huge page must stand at a multiple of its size, so the block is mapped larger
// and starts at the first such address; the unused ends cost address space
// only. Its bytes are zero until written.
namespace catalog {

class HugeBlock {
public:
    HugeBlock() = default;
    HugeBlock(const HugeBlock&) = delete;
    HugeBlock& operator=(const HugeBlock&) = delete;
    HugeBlock(HugeBlock&& other) noexcept;
    HugeBlock& operator=(HugeBlock&& other) noexcept;
    ~HugeBlock();

    // False when `size` bytes cannot be mapped; the old block is gone.
    bool Allocate(std::size_t size);
    char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void Release();

    void* base_ = nullptr;
    std::size_t length_ = 0;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace catalog
