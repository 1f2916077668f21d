// The reader of binary Netpbm pixmaps that gives the window its icon: what it
// reads it reads as Qt's own reader of the format does, and anything it cannot
// read whole gives a null image, never a partial picture.
#include "vcl/PixmapFile.h"

#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QByteArray Pixels(int count) {
    QByteArray pixels;
    for (int i = 0; i < count * 3; ++i)
        pixels.append(static_cast<char>((i * 37 + 11) & 0xff));
    return pixels;
}

TEST(PixmapFile, ReadsWhatQtsReaderReads) {
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"plain", "P6\n3 2\n255\n" + Pixels(6), {3, 2}},
        {"one line, single blanks", "P6 3 2 255 " + Pixels(6), {3, 2}},
        {"comments and CR LF", "P6\r\n# drawn by hand\r\n3 # width\n2\n255\n" + Pixels(6), {3, 2}},
        {"pixels beginning with blank bytes", "P6\n1 1\n255\n\n\t ", {1, 1}},
        {"trailing bytes ignored", "P6\n2 1\n255\n" + Pixels(2) + "more", {2, 1}},
    };
    for (const auto& c : cases) {
        const QImage ours = vcl::ReadPixmapFile(c.bytes);
        ASSERT_EQ(ours.size(), c.size) << c.name;
        const QImage qts = QImage::fromData(c.bytes, "PPM");
        ASSERT_FALSE(qts.isNull()) << c.name;
        EXPECT_EQ(ours, qts.convertToFormat(ours.format())) << c.name;
    }
}

TEST(PixmapFile, AnythingNotWholeIsANullImage) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"ASCII pixmap", "P3\n1 1\n255\n1 2 3\n"},
        {"grey map", "P5\n1 1\n255\nx"},
        {"one pixel short", "P6\n2 2\n255\n" + Pixels(3) + "ab"},
        {"16 bits per channel", "P6\n1 1\n65535\n" + Pixels(2)},
        {"zero width", "P6\n0 1\n255\n"},
        {"no height", "P6\n3\n"},
        {"negative width", "P6\n-3 1\n255\n" + Pixels(3)},
        {"absurd size", "P6\n99999999 99999999\n255\n" + Pixels(1)},
        {"no blank after the header", "P6\n1 1\n255"},
        {"letters for a number", "P6\nwide 1\n255\n" + Pixels(1)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(vcl::ReadPixmapFile(c.bytes).isNull()) << c.name;
}

} // namespace
