#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

// Each key once, with the line it first stood at, for the readers of the
// exchange formats: a key twice is refused naming both. Open addressing
// over keys kept back to back: a node per key cost po import a tenth of its
// instructions in allocations.
class SeenKeys {
public:
    // Room for `expected` keys from the start: grown by doubling, the list
    // and its cells cost po import 100 page faults more.
    explicit SeenKeys(std::size_t expected) {
        keys_.reserve(expected);
        Rehash(expected * 2);
    }

    // The line `key` stood at before, or 0 when it is new.
    long Add(std::string_view key, long line);

private:
    struct Key {
        std::size_t at, size;
        long line;
    };

    std::string_view KeyOf(const Key& k) const {
        return std::string_view(bytes_).substr(k.at, k.size);
    }
    std::size_t CellOf(std::string_view key) const;
    std::size_t Next(std::size_t at) const { return (at + 1) & (cells_.size() - 1); }
    void Rehash(std::size_t atLeast);

    std::string bytes_;
    std::vector<Key> keys_;
    std::vector<std::uint32_t> cells_; // key + 1; 0 empty
};

} // namespace catalog
