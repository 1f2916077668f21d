#include "po/Charset.h"

#include "text/Utf8.h"

namespace po {

Charset::Charset(const text::CodePageTable* table) : table_(table) {
    for (int b = 0x80; table_ != nullptr && b < 0x100 && !doubleByte_; ++b)
        doubleByte_ = table_->IsLead(static_cast<unsigned char>(b));
}

std::optional<Charset> Charset::Named(std::string_view name) {
    const std::optional<text::TableEncoding> encoding = text::TableEncoding::Named(name);
    if (!encoding)
        return std::nullopt;
    return Of(*encoding);
}

std::string Charset::GettextName() const {
    if (IsUtf8())
        return "UTF-8";
    if (table_->Number() == 936)
        return "GBK";
    return "CP" + std::to_string(table_->Number());
}

std::size_t Charset::CharLength(std::string_view bytes) const {
    if (bytes.empty())
        return 0;
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (IsUtf8()) {
        char32_t c = 0;
        return text::DecodeUtf8(bytes, c);
    }
    if (table_->IsLead(b) && bytes.size() > 1) {
        const auto trail = static_cast<unsigned char>(bytes[1]);
        if (table_->IsTrail(trail))
            return table_->Pair(b, trail) != text::CodePageTable::NoChar ? 2 : 0;
    }
    if (b < 0x80 && table_->AsciiSame())
        return 1;
    return table_->Single(b) != text::CodePageTable::NoChar ? 1 : 0;
}

std::size_t Charset::FirstInvalid(std::string_view bytes) const {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80 && (IsUtf8() || table_->AsciiSame())) {
            ++i;
            continue;
        }
        const std::size_t n = CharLength(bytes.substr(i));
        if (n == 0)
            return i;
        i += n;
    }
    return std::string_view::npos;
}

} // namespace po
