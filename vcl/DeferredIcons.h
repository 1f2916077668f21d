#pragma once

class QStyle;

namespace vcl {

// The application style with the icons of the menu bar's extension button
// (shown only when the menu does not fit) made when first drawn instead of
// with every menu bar. Made eagerly, they cost start-up time: Qt reads them
// from files with format detection, which loads every image plugin installed.
// Wraps the style the application would use.
QStyle* StyleWithDeferredIcons();

} // namespace vcl
