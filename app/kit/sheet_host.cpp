#include "app/kit/sheet_host.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/centered_alert.h"
#include "app/kit/glass.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/kit/tooltips.h"

namespace orvane::kit {

SheetHost::SheetHost(QWidget* parent) : QWidget(parent) {
    // The sheet takes the focus, not the scrim: a click beside the sheet leaves it where it was.
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Looked at once the change is over: the focus moves while widgets are being destroyed, too.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (focusCheckPending_) return;
        focusCheckPending_ = true;
        QMetaObject::invokeMethod(this, &SheetHost::keepFocus, Qt::QueuedConnection);
    });
}

SheetHost::~SheetHost() {
    // Its sheets go with it; the focus leaving them is no longer its business.
    disconnect(qApp, nullptr, this, nullptr);
}

namespace {
// Hosts in the order they last showed a sheet: the latest one lies over the others (a guide over a sheet).
std::uint64_t showings = 0;
}  // namespace

void SheetHost::keepFocus() {
    focusCheckPending_ = false;
    // The focus stays in the shown sheet: a control that had it and went away (a list rebuilt under the
    // pointer) or the page behind (reached by Tab) gives it back to the sheet, so its keys keep working.
    if (!current_ || !current_->isVisible() || !isActiveWindow()) return;
    QWidget* now = QApplication::focusWidget();
    if (now && (now == current_ || current_->isAncestorOf(now) || now->window() != window())) return;
    // A sheet shown over this one keeps the focus to itself.
    for (const SheetHost* other : window()->findChildren<SheetHost*>())
        if (other != this && other->current_ && other->isVisible() && other->shownAt_ > shownAt_) return;
    current_->setFocus(Qt::OtherFocusReason);
}

QRect SheetHost::sheetFrame(const QSize& host, const QSize& sheet) {
    const int w = std::min(sheet.width(), host.width());
    const int h = std::min(sheet.height(), std::max(host.height() - 2 * edgeMargin, 0));
    const int x = host.width() - railBandWidth > w ? railBandWidth + (host.width() - railBandWidth - w) / 2
                                                  : (host.width() - w) / 2;
    return {x, (host.height() - h) / 2, w, h};
}

void SheetHost::present(QWidget* sheet) {
    if (!sheet) return;
    // Taking the sheet in clears the focus it gave one of its controls: remember that control.
    QWidget* focus = sheet->focusWidget();
    if (focus && focus != sheet && !sheet->isAncestorOf(focus)) focus = nullptr;
    sheet->setParent(this);
    sheet->hide();
    queue_.push_back({sheet, focus});
    if (!current_) showNext();
}

void SheetHost::dismiss(QWidget* sheet) {
    if (!sheet) return;
    std::erase_if(queue_, [&](const Entry& e) { return e.sheet == sheet || e.sheet.isNull(); });
    const bool wasCurrent = current_ == sheet;
    if (wasCurrent) current_->removeEventFilter(this);
    sheet->hide();
    sheet->deleteLater();
    if (wasCurrent) {
        current_ = nullptr;
        showNext();
    }
}

void SheetHost::showNext() {
    while (!queue_.empty() && queue_.front().sheet.isNull()) queue_.pop_front();
    if (queue_.empty()) {
        hide();
        return;
    }
    const Entry next = queue_.front();
    queue_.pop_front();
    current_ = next.sheet;
    shownAt_ = ++showings;
    raise();
    show();
    place();
    current_->installEventFilter(this);
    current_->show();
    QWidget* focus = next.focus && next.focus->isVisibleTo(current_) && next.focus->isEnabled() ? next.focus.data()
                                                                                              : current_.data();
    focus->setFocus(Qt::OtherFocusReason);
}

void SheetHost::place() {
    if (placing_) return;
    placing_ = true;
    if (QWidget* p = parentWidget()) setGeometry(p->rect());
    // The hint within the sheet's own limits: a sheet of fixed size is centred at that size, not at its
    // content's smaller hint (it would grow from the hint's corner, off centre and past the window's edge).
    if (current_)
        current_->setGeometry(sheetFrame(
            size(), current_->sizeHint().expandedTo(current_->minimumSize()).boundedTo(current_->maximumSize())));
    placing_ = false;
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    // The sheet's content changed its size (a list grew, a step changed): centred again at its new size,
    // once the change is whole (a widget added to a shown layout shows a moment later).
    if (watched == current_ && event->type() == QEvent::LayoutRequest && !placePending_) {
        placePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                placePending_ = false;
                place();
            },
            Qt::QueuedConnection);
    }
    if (watched == current_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void SheetHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool dark = Appearance::instance().isDark();
    painter.fillRect(rect(), QColor(0, 0, 0, dark ? 110 : 60));
}

void SheetHost::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && current_) {
        emit closeRequested(current_);
        return;
    }
    QWidget::keyPressEvent(event);
}

SheetScrollArea::SheetScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    for (QWidget* w : {static_cast<QWidget*>(this), viewport(), content}) {
        QPalette p = w->palette();
        p.setBrush(QPalette::Window, Qt::transparent);
        w->setPalette(p);
        w->setAutoFillBackground(false);
    }
    setWidget(content);
    content->installEventFilter(this);
    followContentSize(this);
}

void SheetScrollArea::setHeightRange(int least, int most) {
    least_ = least;
    most_ = most;
    setMaximumHeight(most);
    updateGeometry();
}

QSize SheetScrollArea::sizeHint() const {
    // The content's whole height at the width it is shown at, where a plain scroll area caps its hint.
    QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    const int frame = 2 * frameWidth();
    const int asked = std::max(height, content->minimumSizeHint().height()) + frame;
    return QSize(content->sizeHint().width() + frame, std::clamp(asked, least_, std::max(least_, most_)))
        .boundedTo(maximumSize());
}

QSize SheetScrollArea::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return {QScrollArea::minimumSizeHint().width(), std::min(hint.height(), leastHeight)};
}


bool SheetScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content's size changed: the sheet lays out again, and its host centres it at its new size.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void SheetScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Wrapped texts take another height at another width.
    if (widget() && widget()->hasHeightForWidth()) updateGeometry();
}

namespace {
class CloseGlyph : public QAbstractButton {
public:
    explicit CloseGlyph(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(SheetCloseButton::circle, SheetCloseButton::circle);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }
    bool faded = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (faded) painter.setOpacity(0.4);
        paintGlass(painter, this, KitShape::circle(), GlassTreatment::surface);
        paintCloseGlyph(painter, QRectF(rect()).center(), mutedColor.resolve(Appearance::instance().isDark()));
    }
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return d.x() * d.x() + d.y() * d.y() <= (circle() * circle()) / 4.0;
    }

private:
    static double circle() { return SheetCloseButton::circle; }
};
}  // namespace

SheetCloseButton::SheetCloseButton(QWidget* parent) : QWidget(parent) {
    auto* glyph = new CloseGlyph(nullptr);
    button_ = glyph;
    auto* lift = new HoverLift(glyph, this);
    // At rest the glyph sits `lift` below the top of the decorator: the circle starts at the padding.
    lift->setGeometry(padding, padding - HoverLift::lift, circle, circle + HoverLift::lift);
    setFixedSize(sizeHint());
    // The kit's explanatory tip below the padded square, outside the disabled part, so it shows while
    // disabled too.
    quickTip(this, localized("Închide"));
    connect(button_, &QAbstractButton::clicked, this, &SheetCloseButton::clicked);
}

SheetCloseButton* SheetCloseButton::overlay(QWidget* view) {
    auto* button = new SheetCloseButton(view);
    view->installEventFilter(button);
    button->placeInCorner();
    button->raise();
    button->show();
    return button;
}

void SheetCloseButton::placeInCorner() {
    QWidget* view = parentWidget();
    if (!view) return;
    const int x = view->layoutDirection() == Qt::RightToLeft ? 0 : view->width() - width();
    move(x, 0);
}

bool SheetCloseButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
        placeInCorner();
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void paintCloseGlyph(QPainter& painter, const QPointF& centre, const QColor& color) {
    // A bold cross of the symbol's size: about 0.85 of it across, strokes about 0.16 of it wide.
    constexpr double half = SheetCloseButton::glyphPoints * 0.34;
    constexpr double stroke = SheetCloseButton::glyphPoints * 0.16;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    painter.restore();
}

void SheetCloseButton::setDisabledLook(bool disabled) {
    static_cast<CloseGlyph*>(button_)->faded = disabled;
    button_->setEnabled(!disabled);
    button_->update();
}

}  // namespace orvane::kit
