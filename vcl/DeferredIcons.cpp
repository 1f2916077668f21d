/*
 * Puts off fetching the toolbar extension icons until something asks about them. The proxy style
 * answers requests for those two with an icon that only remembers the base style and which icon is
 * meant, and passes other requests on. Drawing and size queries on that icon go through Real(),
 * which fetches the true icon once and keeps it.
 */
#include "vcl/DeferredIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

#include <optional>

namespace vcl {

namespace {

// Asks the base style for the real icon when it is first needed.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which)
        : style_(style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Real().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Real().availableSizes(mode, state);
    }
    // Even this question fetches the icon, as only the real one can tell.
    bool isNull() override { return Real().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // A copy made before the first use fetches its own icon later; one made afterwards shares the
    // result.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& Real() {
        if (!icon_) {
            // If the style is gone before the first use, an empty icon is stored and stays.
            icon_ = style_ != nullptr ? style_->standardIcon(which_) : QIcon();
        }
        return *icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    std::optional<QIcon> icon_;
};

class DeferredIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // The engine gets baseStyle(), not this proxy: asking the proxy would return another
        // deferred icon, and Real() would recurse without end.
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredIconEngine(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

// Needs an existing QApplication. The caller receives a plain pointer and must hand it to an
// owner.
QStyle* StyleWithDeferredIcons() {
    // The base is the style Qt chose (a -style option included); the proxy
    // takes it over.
    return new DeferredIconStyle(QApplication::style());
}

} // namespace vcl
