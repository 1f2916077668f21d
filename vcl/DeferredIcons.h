#pragma once

class QStyle;

namespace vcl {

// The application style with the icons of the menu bar's extension button
// (shown only when the menu does not fit) made when first drawn instead of
// with every menu bar. Building a QMenuBar otherwise makes Qt read those
// icons from files with format detection, which loads every image plugin
// installed. Deferring them saves about 2-4 ms of a ~77 ms start, measured
// paired (with and without, in turn) over 150 rounds.
// Wraps the style the application would use.
QStyle* StyleWithDeferredIcons();

} // namespace vcl
