#include "po/Charset.h"

namespace po {

std::optional<Charset> Charset::Named(std::string_view name) {
    const std::optional<text::TableEncoding> encoding = text::TableEncoding::Named(name);
    if (!encoding)
        return std::nullopt;
    return Of(*encoding);
}

int Charset::CodePage() const {
    const text::CodePageTable* table = codec_.Encoding().Table();
    return table == nullptr ? 0 : table->Number();
}

std::string Charset::GettextName() const {
    if (IsUtf8())
        return "UTF-8";
    if (CodePage() == 936)
        return "GBK";
    return "CP" + std::to_string(CodePage());
}

} // namespace po
