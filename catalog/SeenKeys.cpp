#include "catalog/SeenKeys.h"

namespace catalog {

long SeenKeys::Add(std::string_view key, long line) {
    const auto keyOf = [this, key](std::uint32_t item) {
        // The key being added is not kept yet: it is the item after the last.
        return item > keys_.size() ? key : KeyOf(keys_[item - 1]);
    };
    if (const std::uint32_t held = index_.Add(static_cast<std::uint32_t>(keys_.size() + 1), keyOf))
        return keys_[held - 1].line;
    bytes_.append(key);
    keys_.push_back({bytes_.size() - key.size(), key.size(), line});
    return 0;
}

} // namespace catalog
