/*
 * Builds kit fonts and text helpers and implements KitLabel, a widget that lays out, paints and
 * selects its own text. Every measurement, paint and hit test goes through layoutFor. It turns the
 * shown text (localised and upper-cased as asked) into lines, with each line's start offset in
 * that text and whether the lines are exact pieces of it. The selection is the pair
 * anchor_/cursor_ of offsets into the shown text; changed() resets it whenever the text, font or
 * layout rules change. Whether selection is allowed is worked out on each use, by walking the
 * parent chain in selectsText.
 */
#include "app/kit/text.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/fonts.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"

namespace orvane::kit {

QFont trackedFont(double points, int weight, double tracking) {
    QFont f = uiFont(points, weight);
    // Absolute spacing adds `tracking` points between letters, on top of the font's own spacing.
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

// Only spaces and tabs count as blanks here, so leading or trailing line breaks survive; all-blank
// text gives an empty string, because begin runs up to end.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// A fixed Romanian locale rather than the system's, so the case mapping does not change with the
// user's system language.
QString upperCased(const QString& text) { return QLocale(QLocale::Romanian, QLocale::Romania).toUpper(text); }

KitLabel::KitLabel(const QString& text, const QFont& font, QWidget* parent) : QWidget(parent), text_(text), font_(font) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // Only a language change matters, and only to a localised label, whose shown text changes
    // under the same key.
    connect(&KitSettings::instance(), &KitSettings::changed, this, [this](const QString& key) {
        if (key == QLatin1String("language") && localized_) changed();
    });
}

// Every change that can alter the shown text or its line breaks ends here; geometry is invalidated
// so layouts ask for the hints again.
void KitLabel::changed() {
    anchor_ = cursor_ = 0;  // positions in another text mean nothing
    updateGeometry();
    update();
}

void KitLabel::setText(const QString& text) {
    // Equal text keeps the selection and skips relayout.
    if (text == text_) return;
    text_ = text;
    changed();
}

QString KitLabel::shownText() const {
    QString s = localized_ ? localized(text_) : text_;
    return upper_ ? upperCased(s) : s;
}

void KitLabel::setLocalized(bool localized) {
    localized_ = localized;
    changed();
}

void KitLabel::setUpperCase(bool upper) {
    upper_ = upper;
    changed();
}

void KitLabel::setFont(const QFont& font) {
    font_ = font;
    changed();
}

void KitLabel::setColor(AdaptiveColor color, double opacity) {
    color_ = color;
    opacity_ = opacity;
    // Colour alone changes no geometry, so changed() is not called and the selection survives.
    update();
}

void KitLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    changed();
}

void KitLabel::setMaxLines(int lines) {
    // Negative counts become 0, which means unlimited wrapping.
    maxLines_ = std::max(0, lines);
    QSizePolicy policy = sizePolicy();
    // A wrapping label takes the height its width needs: not held to its one-line hint.
    policy.setVerticalPolicy(maxLines_ == 1 ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    policy.setHeightForWidth(maxLines_ != 1);
    setSizePolicy(policy);
    changed();
}

void KitLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

KitLabel::Layout KitLabel::layoutFor(double width) const {
    const QString shown = shownText();
    const QFontMetricsF fm(font_);
    Layout out;
    if (maxLines_ == 1) {
        out.starts << 0;
        // Half a pixel of slack keeps fractional rounding from eliding a text measured at about
        // its own width.
        if (elide_ == Qt::ElideNone || fm.horizontalAdvance(shown) <= width + 0.5) {
            out.lines << shown;
        } else {
            out.lines << fm.elidedText(shown, elide_, width);
            out.elided = true;
            // The ellipsis is not in the shown text, so line offsets no longer map onto it.
            out.exact = false;
        }
        return out;
    }
    QTextLayout layout(shown, font_);
    QTextOption option;
    // Words with no break point are split anywhere instead of overflowing the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width is held at least 1 so the layout always gets a positive line width, even
        // before the label has a size.
        line.setLineWidth(std::max(1.0, width));
        // A line starts after the blanks it drops.
        int start = line.textStart();
        while (start < line.textStart() + line.textLength() && shown[start].isSpace()) ++start;
        // With n allowed lines, this catches the n-th line once n - 1 are stored; with maxLines_ 0
        // the branch is never taken.
        if (maxLines_ > 0 && out.lines.size() == maxLines_ - 1) {
            // The last line allowed takes the rest of the text, cut at its end when it does not fit.
            const QString rest = shown.mid(line.textStart()).simplified();
            const QString cut = fm.elidedText(rest, Qt::ElideRight, width);
            out.elided = cut != rest;
            // exact survives only if the last line is the rest of the text unchanged; collapsed
            // blanks or an ellipsis break the offset mapping.
            out.exact = out.exact && cut == shown.mid(start).trimmed();
            out.lines << cut;
            out.starts << start;
            break;
        }
        // The stored line is trimmed and its start is skipped past leading blanks, so offset 0 of
        // the line is starts[i] in the shown text.
        out.lines << shown.mid(line.textStart(), line.textLength()).trimmed();
        out.starts << start;
    }
    layout.endLayout();
    // Empty text yields no lines; one empty line keeps the height at one line and gives positionAt
    // a line to clamp to.
    if (out.lines.isEmpty()) {
        out.lines << QString();
        out.starts << 0;
    }
    return out;
}

bool KitLabel::isElided() const { return layoutFor(width()).elided; }

int KitLabel::lineCount() const { return int(layoutFor(width()).lines.size()); }

QSize KitLabel::sizeHint() const {
    const QFontMetricsF fm(font_);
    // The single-line width plus a pixel of slack; a wrapping label then counts its lines at that
    // width.
    const double natural = std::ceil(fm.horizontalAdvance(shownText())) + 1;
    const int lines = maxLines_ == 1 ? 1 : int(layoutFor(natural).lines.size());
    return {int(natural), int(std::ceil(fm.height() * lines))};
}

QSize KitLabel::minimumSizeHint() const {
    const QFontMetricsF fm(font_);
    // A single line that never elides may not shrink below its text.
    if (maxLines_ == 1 && elide_ == Qt::ElideNone) return sizeHint();
    // A cut label may shrink to its ellipsis; a wrapping one to a word's room.
    const double least = std::ceil(fm.horizontalAdvance(QStringLiteral("…"))) + 1;
    return {int(least), int(std::ceil(fm.height()))};
}

int KitLabel::heightForWidth(int width) const {
    const QFontMetricsF fm(font_);
    // Lines at that width times the line height, rounded up: 3 lines at 16.5 pixels give 50.
    return int(std::ceil(fm.height() * layoutFor(width).lines.size()));
}

double KitLabel::firstLineTop(const Layout& layout) const {
    const double total = QFontMetricsF(font_).height() * layout.lines.size();
    if (alignment_ & Qt::AlignVCenter) return (height() - total) / 2;
    if (alignment_ & Qt::AlignBottom) return height() - total;
    return 0;
}

double KitLabel::lineLeft(const QString& line) const {
    const double free = width() - QFontMetricsF(font_).horizontalAdvance(line);
    // visualAlignment resolves leading and trailing alignment against the layout direction, so
    // lineLeft reports a visual side.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment_) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter) return free / 2;
    if (horizontal & Qt::AlignRight) return free;
    return 0;
}

namespace {
// One line of text as a layout of its own, for positions and their x.
struct LineShape {
    QTextLayout layout;
    QTextLine line;
    LineShape(const QString& text, const QFont& font) : layout(text, font) {
        layout.beginLayout();
        line = layout.createLine();
        if (line.isValid()) line.setLineWidth(1e6);
        layout.endLayout();
    }
    double x(int position) const { return line.isValid() ? line.cursorToX(position) : 0.0; }
    int position(double x) const { return line.isValid() ? line.xToCursor(x) : 0; }
};
}  // namespace

void KitLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    const bool dark = Appearance::instance().isDark();
    // The colour's own alpha is multiplied by opacity_: an 80 % colour at opacity 0.5 paints at 40
    // %.
    const QColor ink = withAlpha(color_.resolve(dark), color_.resolve(dark).alphaF() * opacity_);
    const Layout layout = layoutFor(width());
    const double lineHeight = QFontMetricsF(font_).height();
    const int from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    // Each line is drawn vertically centred in its own line-high box; the block's vertical place
    // comes from firstLineTop.
    const int textFlags = int((alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    double y = firstLineTop(layout);
    for (qsizetype i = 0; i < layout.lines.size(); ++i) {
        const QString& line = layout.lines[i];
        const QRectF box(0, y, width(), lineHeight);
        p.setPen(ink);
        p.drawText(box, textFlags, line);
        // The selected part: the accent behind it, its text on the accent. A cut text is all or nothing.
        int a = 0, b = from < to ? int(line.size()) : 0;
        // The selection is mapped onto this line by its start: a selection of 3..10 on an
        // 8-character line starting at 6 covers 0..4 of it.
        if (layout.exact) {
            a = std::clamp(from - layout.starts[i], 0, int(line.size()));
            b = std::clamp(to - layout.starts[i], 0, int(line.size()));
        }
        if (a < b) {
            // The selection box is measured on the line alone and offset by lineLeft, so it lines
            // up with the text drawn in the same box.
            const LineShape shape(line, font_);
            const double left = lineLeft(line);
            const QRectF selected(left + shape.x(a), y, shape.x(b) - shape.x(a), lineHeight);
            p.fillRect(selected, accentColor().resolve(dark));
            p.save();
            // The line is drawn again, clipped to the accent box, so only the selected part takes
            // the on-accent colour.
            p.setClipRect(selected);
            p.setPen(onAccentColor.resolve(dark));
            p.drawText(box, textFlags, line);
            p.restore();
        }
        y += lineHeight;
    }
}

// ---- selection ----

namespace {
constexpr const char* textSelectionProperty = "kitTextSelection";
}

// A dynamic property on root; selectsText reads it on the nearest ancestor that has one.
void setTextSelection(QWidget* root, bool enabled) { root->setProperty(textSelectionProperty, enabled); }

void KitLabel::setSelectable(std::optional<bool> selectable) {
    selectable_ = selectable;
    // Turning selection off also drops any selection already made.
    if (!selectsText()) clearSelection();
}

bool KitLabel::selectsText() const {
    if (selectable_) return *selectable_;
    // The nearest ancestor decides: a button or hand-cursor row met first blocks selection before
    // any setTextSelection further up is read, and with no property anywhere there is no
    // selection.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // A click inside a button or a clickable row is theirs.
        if (qobject_cast<const QAbstractButton*>(w)) return false;
        // WA_SetCursor marks a cursor set on the widget itself, so only the widget that set the
        // hand counts, not its children inheriting it.
        if (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor) return false;
        const QVariant allowed = w->property(textSelectionProperty);
        // A property set to false also ends the walk, so an inner root can turn selection off
        // beneath an outer one that allows it.
        if (allowed.isValid()) return allowed.toBool();
    }
    return false;
}

QString KitLabel::selectedText() const {
    if (!hasSelectedText()) return {};
    const QString shown = shownText();
    // A cut text is selected whole: what is copied is all of it.
    if (!layoutFor(width()).exact) return shown;
    const int from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    return shown.mid(from, to - from);
}

void KitLabel::selectAll() {
    anchor_ = 0;
    // The selection runs to the end of the shown text rather than text_, since all offsets are in
    // the shown text.
    cursor_ = int(shownText().size());
    update();
}

void KitLabel::clearSelection() {
    if (!hasSelectedText()) return;
    anchor_ = cursor_ = 0;
    update();
}

int KitLabel::positionAt(const QPointF& point) const {
    const Layout layout = layoutFor(width());
    // Cut text has no usable positions, so 0 is returned and callers select it whole.
    if (!layout.exact) return 0;
    const double lineHeight = QFontMetricsF(font_).height();
    const auto index = qsizetype(std::clamp(std::floor((point.y() - firstLineTop(layout)) / lineHeight), 0.0,
                                            double(layout.lines.size() - 1)));
    const QString& line = layout.lines[index];
    // x is made relative to the line's painted left edge, and the line's start turns the result
    // into an offset in the whole shown text.
    return layout.starts[index] + LineShape(line, font_).position(point.x() - lineLeft(line));
}

void KitLabel::copySelection() const {
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

bool KitLabel::event(QEvent* event) {
    // Ctrl+C and Ctrl+A are the label's while it holds the focus, before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && selectsText()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver these keys to keyPressEvent instead of
        // triggering window shortcuts.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void KitLabel::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and presses on a label that may not select, go to QWidget's handler, so a
    // parent row still gets them.
    if (event->button() != Qt::LeftButton || !selectsText()) return QWidget::mousePressEvent(event);
    selecting_ = true;
    // A press starts an empty selection at the pointer; taking focus lets Ctrl+C reach the label
    // and lets focusOutEvent clear the selection later.
    anchor_ = cursor_ = positionAt(event->position());
    setFocus(Qt::MouseFocusReason);
    update();
}

void KitLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_) return QWidget::mouseMoveEvent(event);
    // A cut text has no positions of its own to drag between: any drag takes all of it.
    if (!layoutFor(width()).exact) return selectAll();
    cursor_ = positionAt(event->position());
    update();
}

void KitLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (!selecting_) return QWidget::mouseReleaseEvent(event);
    selecting_ = false;
}

void KitLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selectsText()) return QWidget::mouseDoubleClickEvent(event);
    // A double click ends any drag in progress.
    selecting_ = false;
    const QString shown = shownText();
    if (!layoutFor(width()).exact) return selectAll();
    // The word under the pointer.
    const int at = positionAt(event->position());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
    words.setPosition(at);
    // When the pointer sits exactly at a word's start, that start is kept; otherwise the finder
    // steps back to the previous boundary.
    const qsizetype start = words.isAtBoundary() && (words.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                                ? at
                                : words.toPreviousBoundary();
    // The finder is reset before the forward search, since toPreviousBoundary moved it.
    words.setPosition(at);
    const qsizetype end = words.toNextBoundary();
    // A missing boundary comes back as -1; it falls back to the text's start or end.
    anchor_ = int(std::max<qsizetype>(start, 0));
    cursor_ = int(end < 0 ? shown.size() : end);
    setFocus(Qt::MouseFocusReason);
    update();
}

void KitLabel::keyPressEvent(QKeyEvent* event) {
    if (selectsText() && event->matches(QKeySequence::Copy)) return copySelection();
    if (selectsText() && event->matches(QKeySequence::SelectAll)) return selectAll();
    QWidget::keyPressEvent(event);
}

void KitLabel::contextMenuEvent(QContextMenuEvent* event) {
    if (!selectsText()) return QWidget::contextMenuEvent(event);
    QMenu menu(this);
    // Copy is disabled when nothing is selected; Select all is always offered.
    QAction* copy = menu.addAction(localized("Copiază"), this, &KitLabel::copySelection);
    copy->setEnabled(hasSelectedText());
    menu.addAction(localized("Selectează tot"), this, &KitLabel::selectAll);
    menu.exec(event->globalPos());
}

void KitLabel::focusOutEvent(QFocusEvent* event) {
    // A context menu takes the focus for a moment; anything else ends the selection.
    if (event->reason() != Qt::PopupFocusReason) clearSelection();
    QWidget::focusOutEvent(event);
}

void KitLabel::enterEvent(QEnterEvent* event) {
    // The cursor is decided on each entry because selectsText depends on ancestors, which may have
    // changed since.
    if (selectsText()) setCursor(Qt::IBeamCursor);
    else unsetCursor();
    QWidget::enterEvent(event);
}

QLabel* selectableLabel(const QString& text, double points, int weight, bool muted) {
    // A plain QLabel with mouse selection on; it does not follow KitLabel's selection rules or its
    // appearance-driven painting.
    auto* l = new QLabel(text);
    l->setFont(uiFont(points, weight));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (muted) setMutedText(l);
    return l;
}

}  // namespace orvane::kit
