#pragma once
// Test support: what a user would see wrong in a laid-out screen, as sentences. A part that lies
// outside the part it is drawn in (cut off, unless it scrolls into view), parts of one layout laid over
// each other, a text cut shorter than its letters, two texts over each other, and a selectable text
// inside a button (it keeps the click for its selection).
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/kit/text.h"

namespace orvane::testing {

namespace layout_detail {

inline std::string describe(const QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (auto* label = qobject_cast<const kit::KitLabel*>(w)) text = label->shownText();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    // The path of named parts down to it (the scroll areas' own parts left out).
    QString path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            path = p->objectName() + (path.isEmpty() ? QString() : "/" + path);
    const QRect g = w->geometry();
    QString out = QString("%1 '%2'").arg(w->metaObject()->className(), path);
    if (!text.isEmpty()) out += QString(" \"%1\"").arg(text.left(40));
    out += QString(" at %1,%2 %3×%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    return out.toStdString();
}

// A text shown by the widget, if it shows one.
inline bool showsText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty() && label->pixmap().isNull();
    if (auto* label = qobject_cast<const kit::KitLabel*>(w)) return !label->text().isEmpty();
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) return !button->text().isEmpty();
    return qobject_cast<const QLineEdit*>(w) != nullptr;
}

// The scroll area whose viewport `w` is, if it is one: what lies in a viewport may be larger than it.
inline const QAbstractScrollArea* scrollAreaOfViewport(const QWidget* w) {
    auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w ? area : nullptr;
}

inline QRect globalRect(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

// The part of `w` its ancestors up to `screen` leave in view, in global coordinates.
inline QRect visibleRect(const QWidget* w, const QWidget* screen) {
    QRect r = globalRect(w);
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        r &= globalRect(p);
        if (p == screen) break;
    }
    return r;
}

// How much a text needs: its letters' height, and on one line (unless wrapped) its width.
inline QSize neededForText(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap()) return {0, label->heightForWidth(label->width())};
        return {label->minimumSizeHint().width(), label->fontMetrics().height()};
    }
    if (auto* label = qobject_cast<const kit::KitLabel*>(w)) {
        if (label->hasHeightForWidth()) return {0, label->heightForWidth(label->width())};
        return label->minimumSizeHint();
    }
    return {};
}

}  // namespace layout_detail

// Every fault of the layout under `screen` (itself included), one sentence each; empty when it is whole.
// `within`, when given, is the part of `screen`'s parent it must lie in (a sheet in its host).
inline std::vector<std::string> layoutFaults(const QWidget* screen, std::optional<QRect> within = std::nullopt) {
    using namespace layout_detail;
    std::vector<std::string> faults;
    if (within && !within->contains(screen->geometry()))
        faults.push_back(describe(screen) + " lies outside the room it has, " +
                         QString("%1,%2 %3×%4").arg(within->x()).arg(within->y()).arg(within->width()).arg(within->height()).toStdString());
    QList<QWidget*> shown;
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(screen) && !w->size().isEmpty()) shown << w;

    for (QWidget* w : shown) {
        const QWidget* parent = w->parentWidget();
        // Cut off: outside its parent (what scrolls may be larger than its viewport, if it can scroll).
        if (const QAbstractScrollArea* area = scrollAreaOfViewport(parent)) {
            const bool widerThanView = w->width() > parent->width() + 1;
            // Without a bar an area still scrolls down under the wheel, never sideways.
            if (widerThanView && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                faults.push_back(describe(w) + " is wider than the area it scrolls in, which cannot scroll sideways");
            if (widerThanView && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                faults.push_back(describe(w) + " is wider than its column: it scrolls sideways");
        } else if (!parent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry())) {
            faults.push_back(describe(w) + " is cut off by " + describe(parent));
        }
        // Letters cut: a text given less room than it needs.
        const QSize needed = neededForText(w);
        if (showsText(w) && (w->height() + 1 < needed.height() || w->width() + 1 < needed.width()))
            faults.push_back(describe(w) + " is cut: it needs " + std::to_string(needed.width()) + "×" +
                             std::to_string(needed.height()));
        // A click on a text inside a button is the button's.
        if (auto* label = qobject_cast<QLabel*>(w))
            if (label->textInteractionFlags() & Qt::TextSelectableByMouse)
                for (const QWidget* p = parent; p && p != screen->parentWidget(); p = p->parentWidget())
                    if (qobject_cast<const QAbstractButton*>(p)) {
                        faults.push_back(describe(w) + " is selectable inside the button " + describe(p) +
                                         ", so a click on it does nothing");
                        break;
                    }
        // Parts of one layout over each other.
        if (QLayout* layout = w->layout()) {
            QList<QWidget*> laid;
            for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (layout->indexOf(child) >= 0 && child->isVisibleTo(screen) && !child->size().isEmpty()) laid << child;
            for (int i = 0; i < laid.size(); ++i)
                for (int j = i + 1; j < laid.size(); ++j) {
                    const QRect both = laid[i]->geometry().intersected(laid[j]->geometry());
                    if (both.width() > 1 && both.height() > 1)
                        faults.push_back(describe(laid[i]) + " and " + describe(laid[j]) + " overlap");
                }
        }
    }

    // Two texts over each other, wherever they are laid out.
    QList<QWidget*> texts;
    for (QWidget* w : shown)
        if (showsText(w)) texts << w;
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j) {
            if (texts[i]->isAncestorOf(texts[j]) || texts[j]->isAncestorOf(texts[i])) continue;
            const QRect both = visibleRect(texts[i], screen).intersected(visibleRect(texts[j], screen));
            if (both.width() > 2 && both.height() > 2)
                faults.push_back(describe(texts[i]) + " and " + describe(texts[j]) + " are drawn over each other");
        }
    return faults;
}

// Records every plain widget that shows as a window of its own while this lives: one shown before it was
// given a parent flashes up on the desktop and takes the focus from the main window.
class StrayWindows : public QObject {
public:
    explicit StrayWindows(const QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~StrayWindows() override { QCoreApplication::instance()->removeEventFilter(this); }
    const std::vector<std::string>& seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w != window_ && w->isWindow() && w->windowType() == Qt::Widget) seen_.push_back(layout_detail::describe(w));
        }
        return false;
    }

private:
    const QWidget* window_;
    std::vector<std::string> seen_;
};

}  // namespace orvane::testing
