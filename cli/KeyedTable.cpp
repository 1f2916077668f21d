#include "cli/KeyedTable.h"

#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Streams.h"
#include "table/ResourceReader.h"

#include <cstring>
#include <functional>
#include <sys/mman.h>

namespace resmerge {

namespace {

constexpr std::size_t Huge = std::size_t{2} << 20;

// A block of `size` bytes in huge pages where the system agrees: one fault
// for what would be hundreds. A huge page must stand at a multiple of its
// size, so the block is mapped larger and starts at the first such address;
// the unused ends cost address space only. Its data is nullptr when it
// cannot be mapped.
KeyedTable::Block MapBlock(std::size_t size) {
    const std::size_t rounded = (size + Huge - 1) / Huge * Huge;
    const std::size_t length = rounded + Huge;
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return {};
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    void* aligned = reinterpret_cast<void*>((address + Huge - 1) & ~(Huge - 1));
    ::madvise(aligned, rounded, MADV_HUGEPAGE);
    return {p, length, aligned};
}

} // namespace

KeyedTable::~KeyedTable() {
    for (const Block& block : {bytesBlock_, recordsBlock_})
        if (block.base != nullptr)
            ::munmap(block.base, block.length);
}

long KeyedTable::IndexOf(std::string_view key) const {
    if (cells_.empty())
        return -1;
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t at = std::hash<std::string_view>()(key) & mask;; at = (at + 1) & mask) {
        const std::uint32_t cell = cells_[at];
        if (cell == 0)
            return -1;
        if (records_[cell - 1].key == key)
            return static_cast<long>(cell - 1);
    }
}

void KeyedTable::Index() {
    std::size_t cells = 16;
    while (cells < count_ * 2)
        cells *= 2;
    cells_.assign(cells, 0);
    const std::size_t mask = cells - 1;
    for (std::size_t i = 0; i < count_; ++i) {
        std::size_t at = std::hash<std::string_view>()(records_[i].key) & mask;
        for (; cells_[at] != 0; at = (at + 1) & mask) {
            if (records_[cells_[at] - 1].key == records_[i].key)
                break; // the first record of the key keeps the cell
        }
        if (cells_[at] == 0)
            cells_[at] = static_cast<std::uint32_t>(i + 1);
    }
}

bool KeyedTable::Read(const std::string& name) {
    given = name;
    ResourceReader reader;
    if (!OpenInput(name, reader))
        return false;
    // The reader takes only regular files, whose size bounds what they give:
    // keys and values are at most its bytes, and a record but the last takes three
    // ("K##").
    const std::size_t size = reader.SizeAtOpen();
    bytesSize_ = size + 1;
    capacity_ = size / 2 + 2;
    bytesBlock_ = MapBlock(bytesSize_);
    recordsBlock_ = MapBlock(capacity_ * sizeof(KeyedRecord));
    bytes_ = static_cast<char*>(bytesBlock_.data);
    records_ = static_cast<KeyedRecord*>(recordsBlock_.data);
    if (bytes_ == nullptr || records_ == nullptr) {
        Message(ShownName(name) + ": " + SystemText(ENOMEM));
        return false;
    }
    std::size_t used = 0;
    bool grew = false;
    while (!reader.AtEnd()) {
        const ResourceRecord record = reader.ReadRecord();
        if (record.Key.empty())
            continue;
        const std::size_t need = record.Key.size() + record.Value.size();
        if (count_ == capacity_ || used + need > bytesSize_) {
            grew = true; // the file grew while it was read: the reader says so below
            break;
        }
        char* key = bytes_ + used;
        std::memcpy(key, record.Key.data(), record.Key.size());
        char* value = key + record.Key.size();
        std::memcpy(value, record.Value.data(), record.Value.size());
        used += need;
        records_[count_++] = {{key, record.Key.size()},
                              {value, record.Value.size()},
                              static_cast<long>(record.KeyLine)};
    }
    if (reader.Failed() || grew) {
        Message(
            ShownName(name) + ": reading failed: " +
            (grew ? std::string("the file changed while it was being read") : reader.ErrorText()));
        return false;
    }
    utf8 = reader.Utf8();
    Index();
    return true;
}

} // namespace resmerge
