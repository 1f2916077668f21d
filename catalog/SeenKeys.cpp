#include "catalog/SeenKeys.h"

#include <functional>

namespace catalog {

long SeenKeys::Add(std::string_view key, long line) {
    if ((keys_.size() + 1) * 2 > cells_.size())
        Rehash(cells_.size() * 2);
    std::size_t at = CellOf(key);
    for (; cells_[at] != 0; at = Next(at))
        if (const Key& k = keys_[cells_[at] - 1]; KeyOf(k) == key)
            return k.line;
    bytes_.append(key);
    keys_.push_back({bytes_.size() - key.size(), key.size(), line});
    cells_[at] = static_cast<std::uint32_t>(keys_.size());
    return 0;
}

std::size_t SeenKeys::CellOf(std::string_view key) const {
    return std::hash<std::string_view>()(key) & (cells_.size() - 1);
}

void SeenKeys::Rehash(std::size_t atLeast) {
    std::size_t size = 1024;
    while (size < atLeast)
        size *= 2;
    cells_.assign(size, 0);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        std::size_t at = CellOf(KeyOf(keys_[i]));
        while (cells_[at] != 0)
            at = Next(at);
        cells_[at] = static_cast<std::uint32_t>(i + 1);
    }
}

} // namespace catalog
