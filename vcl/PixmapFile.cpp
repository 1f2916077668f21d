/*
 * Reads a binary pixmap from memory into a QImage in two stages: a small cursor class walks the
 * text header, then the raw pixel rows are copied from where the cursor stopped. The header calls
 * must run in file order, since each moves the shared position. A null image is the answer to each
 * failed check.
 */
#include "vcl/PixmapFile.h"

#include <cstring>
#include <optional>

namespace vcl {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the header's fields in order: blanks and "#" comments between them,
// decimal numbers.
class HeaderReader {
public:
    explicit HeaderReader(QByteArrayView bytes) : bytes_(bytes) {}

    // Leaves the position on the first character after the digits, which EndOfHeader relies on. No
    // digits at all gives nullopt, not 0.
    std::optional<int> Number() {
        SkipSpaceAndComments();
        int value = 0;
        qsizetype digits = 0;
        while (pos_ < bytes_.size() && bytes_[pos_] >= '0' && bytes_[pos_] <= '9') {
            // Tested before the multiplication, so value never exceeds 1,000,009 and cannot
            // overflow an int.
            if (value > 100'000)
                return std::nullopt; // far beyond any picture we draw
            value = value * 10 + (bytes_[pos_] - '0');
            ++pos_;
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        return value;
    }

    // The one blank that ends the header; the pixels follow it.
    bool EndOfHeader() {
        if (pos_ >= bytes_.size() || !IsSpace(bytes_[pos_]))
            return false;
        // Steps over exactly one blank: a first pixel byte such as 0x20 or 0x0A would otherwise be
        // taken for header space.
        ++pos_;
        return true;
    }

    qsizetype Position() const { return pos_; }

private:
    void SkipSpaceAndComments() {
        while (pos_ < bytes_.size()) {
            if (IsSpace(bytes_[pos_])) {
                ++pos_;
            } else if (bytes_[pos_] == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n' && bytes_[pos_] != '\r')
                    ++pos_;
            } else {
                return;
            }
        }
    }

    QByteArrayView bytes_;
    qsizetype pos_ = 2; // after the magic number
};

} // namespace

QImage ReadPixmapFile(QByteArrayView bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
        return {};
    HeaderReader header(bytes);
    const std::optional<int> width = header.Number();
    const std::optional<int> height = header.Number();
    const std::optional<int> maxValue = header.Number();
    if (!width || !height || !maxValue || *width == 0 || *height == 0 || *maxValue != 255 ||
        !header.EndOfHeader())
        return {};
    const qsizetype rowBytes = qsizetype{*width} * 3;
    // Ensures the copy below stays within the input; extra bytes after the last row are ignored.
    if (bytes.size() - header.Position() < rowBytes * *height)
        return {};
    QImage image(*width, *height, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    const char* row = bytes.data() + header.Position();
    // Copied row by row because QImage pads its lines to four bytes: a width of 5 is 15 bytes here
    // but 16 in the image.
    for (int y = 0; y < *height; ++y, row += rowBytes)
        std::memcpy(image.scanLine(y), row, static_cast<std::size_t>(rowBytes));
    return image;
}

} // namespace vcl
