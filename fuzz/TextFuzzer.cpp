// Bytes shown as widget text and read back must be the same bytes, whatever
// they are; also as a memo's document reports them, with line breaks as
// paragraph separators. In UTF-8 and in the code pages of legacy tables: the
// first byte picks two of them, the rest is the text.

#include "text/Encoding.h"
#include "text/WidgetText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void RoundTrip(const text::Encoding& encoding, const std::string& bytes) {
    const QString text = encoding.ToText(bytes);
    if (encoding.FromText(text) != bytes)
        std::abort();
    // Shown text is always writable: it came from bytes.
    if (encoding.FirstUnwritable(text))
        std::abort();
    QString asDocument = text;
    asDocument.replace(QChar(u'\n'), QChar(0x2029));
    if (encoding.FromText(text::TextOfMemo(asDocument)) != bytes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString text = text::TextFromBytes(bytes);
    if (text::BytesFromText(text) != bytes)
        std::abort();

    QString asDocument = text;
    asDocument.replace(QChar(u'\n'), QChar(0x2029));
    if (text::BytesFromText(text::TextOfMemo(asDocument)) != bytes)
        std::abort();

    if (size == 0)
        return 0;
    const std::vector<int>& pages = text::Encoding::CodePages();
    const std::string rest = bytes.substr(1);
    const auto pick = static_cast<std::size_t>(data[0]);
    RoundTrip(*text::Encoding::CodePage(pages[pick % pages.size()]), rest);
    RoundTrip(*text::Encoding::CodePage(pages[(pick / pages.size()) % pages.size()]), rest);
    return 0;
}
