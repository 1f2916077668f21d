// Bytes shown as widget text and read back must be the same bytes, whatever
// they are; also as a memo's document reports them, with line breaks as
// paragraph separators.

#include "vcl/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString text = vcl::TextFromBytes(bytes);
    if (vcl::BytesFromText(text) != bytes)
        std::abort();

    QString asDocument = text;
    asDocument.replace(QChar(u'\n'), QChar(0x2029));
    if (vcl::BytesFromMemoText(asDocument) != bytes)
        std::abort();
    return 0;
}
