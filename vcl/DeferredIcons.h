#pragma once

class QStyle;

namespace vcl {

// The application style with the icons of the menu bar's extension button
// (shown only when the menu does not fit) made when first drawn instead of
// with every menu bar. Building a QMenuBar otherwise makes Qt read those
// icons from files with format detection, which loads every image plugin
// installed; deferring them shortens the start (bench/README.md, "Figures
// behind the code").
// Wraps the style the application would use.
QStyle* StyleWithDeferredIcons();

} // namespace vcl
