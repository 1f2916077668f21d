#pragma once

#include <QByteArrayView>
#include <QImage>

namespace vcl {

// The picture of a binary Netpbm pixmap ("P6", 8 bits per channel), or a null
// image when the bytes are not one. The window's icon is kept in this form:
// reading it takes no image plugin, where Qt's readers look through every
// plugin installed before the first picture, a millisecond of start-up.
QImage ReadPixmapFile(QByteArrayView bytes);

} // namespace vcl
