// Bytes shown as widget text and read back must be the same bytes, whatever
// they are; also as a memo's document reports them, with line breaks as
// paragraph separators. In UTF-8 and in the code pages of legacy tables: the
// first byte picks two of them, the rest is the text. A code page may show
// two sequences as one character, so its text is written back as an edit of
// the bytes it was shown from; and what is left after a deletion is written
// as bytes that read back as that text, or the write says it would not.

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
    const text::Encoding::Written back = encoding.FromEditedText(text, bytes);
    if (back.bytes != bytes || back.unwritable || back.misread)
        std::abort();
    // Shown text is always writable: it came from bytes. Written afresh, it
    // shows the same text, whichever of two sequences it took.
    if (encoding.FirstUnwritable(text))
        std::abort();
    if (encoding.ToText(encoding.FromText(text)) != text)
        std::abort();
    QString asDocument = text;
    asDocument.replace(QChar(u'\n'), QChar(0x2029));
    if (encoding.FromEditedText(text::TextOfMemo(asDocument), bytes).bytes != bytes)
        std::abort();

    // The middle third deleted, in whole characters as a memo deletes.
    qsizetype from = text.size() / 3, count = text.size() / 3;
    if (count == 0)
        return;
    if (text[from].isLowSurrogate() && text[from - 1].isHighSurrogate()) {
        --from;
        ++count;
    }
    if (from + count < text.size() && text[from + count].isLowSurrogate())
        ++count;
    const QString left = QString(text).remove(from, count);
    const text::Encoding::Written edited = encoding.FromEditedText(left, bytes);
    if (edited.unwritable || (!edited.misread && encoding.ToText(edited.bytes) != left))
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
    RoundTrip(text::Encoding::Utf8(), rest);
    RoundTrip(*text::Encoding::CodePage(pages[pick % pages.size()]), rest);
    RoundTrip(*text::Encoding::CodePage(pages[(pick / pages.size()) % pages.size()]), rest);
    return 0;
}
