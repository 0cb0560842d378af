/*
 * Builds the app's left rail from self-painting widgets: a header, the navigation rows, the recent
 * projects list, the activity cards, an update notice, the settings and help rows and a help
 * popup. Rail owns a RailModel and hands it by reference to every section. Each section reads its
 * state from the model when one of the model's signals fires, and turns clicks into calls on the
 * model. The recent list and the activity cards update their widgets in place while the ids are
 * unchanged, and rebuild them otherwise. Rail checks again whether the recent list fits whenever
 * the navigation, the panel's layout or the rail's size changes.
 */
#include "app/rail/rail.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/glass.h"
#include "app/kit/icons.h"
#include "app/kit/localization.h"
#include "app/kit/palette.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/model/app_version.h"

namespace orvane::rail {

namespace {

// Each helper reads the appearance when it is called, so colours follow a switch between light and
// dark at the next paint.
bool dark() { return kit::Appearance::instance().isDark(); }
QColor accent() { return kit::accentColor().resolve(dark()); }
QColor muted() { return kit::mutedColor.resolve(dark()); }
QColor ink(double opacity = 1.0) { return kit::withAlpha(kit::primaryLabelColor.resolve(dark()), opacity); }

// The full text of a name or status line the layout may cut, shown as it stands. A text that changes
// while its tip waits or shows keeps the tip's state: the activity cards change every second.
void fullTextTip(QWidget* view, const QString& text) {
    if (kit::QuickTip* tip = kit::QuickTip::on(view)) {
        if (tip->options().text != text) tip->setText(text);
        return;
    }
    // A view with no tip yet gets a new label tip.
    kit::labelTip(view, text, false);
}

// An explanatory tip whose text the rail has already put together in the user's language.
void builtTip(QWidget* view, const QString& text) {
    // The wrap width depends on the text. A tip whose width or delay differs is replaced by a new
    // one, not given a new text.
    const auto wrap = kit::explanatoryWrapWidth(text);
    kit::QuickTip* tip = kit::QuickTip::on(view);
    if (tip && tip->options().wrapWidth == wrap && tip->options().delaySeconds == kit::quickTipDelay) {
        if (tip->options().text != text) tip->setText(text);
        return;
    }
    kit::QuickTip::attach(view, {text, kit::quickTipDelay, true, wrap, false});
}

// A label drawn in the rail's colours, read afresh when it paints.
class RailLabel final : public QLabel {
public:
    // Transparent to the mouse, so presses reach the row or card beneath the label.
    RailLabel(const QString& text, double points, int weight, bool mutedText, QWidget* parent = nullptr)
        : QLabel(text, parent), muted_(mutedText) {
        setFont(kit::uiFont(points, weight));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The palette is set at every paint, so a change of appearance shows without any signal
        // reaching the label.
        QPalette p = palette();
        p.setColor(QPalette::WindowText, muted_ ? muted() : ink());
        setPalette(p);
        QLabel::paintEvent(event);
    }

private:
    bool muted_;
};

// A chromeless button that draws one icon on a circle.
class RoundIconButton final : public QAbstractButton {
public:
    RoundIconButton(QString icon, int size, double glyph, std::function<QColor()> glyphColor,
                    std::function<QColor()> fill, QWidget* parent = nullptr)
        : QAbstractButton(parent), icon_(std::move(icon)), size_(size), glyph_(glyph), glyphColor_(std::move(glyphColor)),
          fill_(std::move(fill)) {
        // A fixed square, so the circle fills the whole widget.
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A disabled button draws both its circle and its glyph at 45 % opacity.
        if (!isEnabled()) p.setOpacity(0.45);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_());
        p.drawEllipse(QRectF(rect()));
        const double g = glyph_;
        // The glyph is centred in the circle: a size of 24 and a glyph of 11 give a box from 6.5
        // to 17.5.
        kit::icons::paint(p, icon_, QRectF((size_ - g) / 2, (size_ - g) / 2, g, g), glyphColor_());
    }

private:
    QString icon_;
    int size_;
    double glyph_;
    std::function<QColor()> glyphColor_;
    std::function<QColor()> fill_;
};

// A chromeless button of text only.
class TextButton final : public QAbstractButton {
public:
    TextButton(const QString& text, double points, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText(text);
        setFont(kit::uiFont(points));
        setCursor(Qt::PointingHandCursor);
    }
    // The text's size plus 4 on each side.
    QSize sizeHint() const override { return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!isEnabled()) p.setOpacity(0.45);
        p.setPen(muted());
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The product header: the mark, "Vendrel" and the version tag.
class Header final : public QAbstractButton {
public:
    explicit Header(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // 14 above, a 36-high line for the mark and the name, and 6 below, which makes 56.
        setFixedHeight(8 + 6 + 36 + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing area is inset 12 at the sides, 14 at the top and 6 at the bottom, which
        // leaves the 36-high line.
        const QRectF area = QRectF(rect()).adjusted(12, 8 + 6, -12, -6);
        // The application's mark: a rounded square in the accent gradient with two circles.
        const QRectF mark(area.left(), area.top() + 1 + 3, 30, 30);
        QLinearGradient gradient(mark.topLeft(), mark.bottomRight());
        gradient.setColorAt(0, accent());
        gradient.setColorAt(1, kit::accentShade().resolve(dark()));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(mark, 8, 8);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(QRectF(mark.left() + 7, mark.top() + 9, 10, 10));
        p.setBrush(QColor(255, 255, 255, 140));
        p.drawEllipse(QRectF(mark.left() + 14, mark.top() + 13, 9, 9));
        // "Vendrel" shrinks to no less than 80 % when the width is short.
        const QString name = QStringLiteral("Vendrel");
        // The version tag takes its room first; the name gets what is left.
        const QString tag = QStringLiteral("v%1").arg(model::currentShortVersion());
        QFont tagFont = kit::uiFont(11);
        const double left = mark.right() + 10;
        // The name's room is the width from the end of the mark to the right edge, less the tag
        // and a gap of 6.
        const double room = area.right() - left - QFontMetricsF(tagFont).horizontalAdvance(tag) - 6;
        double size = 27;
        QFont nameFont = kit::uiFont(size, QFont::DemiBold);
        nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
        // Shrinks in steps of 0.5 from 27 while the name is too wide. The loop stops once the size
        // is no longer above 21.6, so the smallest size is 21.5.
        while (size > 27 * 0.8 && QFontMetricsF(nameFont).horizontalAdvance(name) > room) {
            size -= 0.5;
            nameFont = kit::uiFont(size, QFont::DemiBold);
            nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
        }
        const QFontMetricsF nm(nameFont);
        // The name and the smaller tag share the name's baseline.
        const double baseline = area.top() + nm.ascent();
        p.setFont(nameFont);
        p.setPen(ink());
        p.drawText(QPointF(left, baseline), name);
        p.setFont(tagFont);
        p.setPen(muted());
        // The tag starts 6 after the name as drawn, at whatever size the loop chose.
        p.drawText(QPointF(left + nm.horizontalAdvance(name) + 6, baseline), tag);
    }
};

// A thin line inset 10 on both sides.
class Divider final : public QWidget {
public:
    explicit Divider(int above, int below, QWidget* parent = nullptr) : QWidget(parent), above_(above) {
        // The line is 1 high and sits below the space above it.
        setFixedHeight(above + 1 + below);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A 10 % ink line, 10 in from each edge.
        p.fillRect(QRectF(10, above_, width() - 20, 1), ink(0.1));
    }

private:
    int above_;
};

// Deletes every layout item, stretches included. The widgets the items held are not deleted here,
// so callers hide and deleteLater them themselves.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
}

}  // namespace

// --- RailRow ---

RailRow::RailRow(const NavEntry& entry, QWidget* parent)
    : QAbstractButton(parent), selected_([this] { update(); }), hover_([this] { update(); }) {
    // selected_ and hover_ were built with update() as their callback, so each change of their
    // value repaints the row.
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setEntry(entry);
    // setEntry has already set this target; the call repeats it with false as the second argument.
    selected_.setTarget(entry.selected ? 1 : 0, false);
}

void RailRow::setEntry(const NavEntry& entry) {
    entry_ = entry;
    setText(entry.title);
    selected_.setTarget(entry.selected ? 1 : 0);
    updateGeometry();
    update();
}

void RailRow::setDot(bool dot) {
    dot_ = dot;
    update();
}

QSize RailRow::sizeHint() const {
    // The title keeps its full width: the row is never narrower than its label.
    const QFontMetrics title(kit::uiFont(15, QFont::DemiBold));
    // 2 of padding, the 3-wide bar, a gap of 12, the 22-wide icon slot, a gap of 12, the title and
    // 10 on the right. A count adds a gap of 12 and its own width. The height is 42.
    int w = 2 + 3 + 12 + 22 + 12 + title.horizontalAdvance(entry_.title) + 10;
    if (entry_.count) w += 12 + QFontMetrics(kit::uiFont(13)).horizontalAdvance(*entry_.count);
    return {w, 10 + 22 + 10};
}

void RailRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    hover_.setTarget(1);
    QAbstractButton::enterEvent(event);
}

void RailRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    hover_.setTarget(0);
    QAbstractButton::leaveEvent(event);
}

void RailRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // s is between 0 and 1 and blends the unselected look into the selected one.
    const double s = selected_.value();
    // Selected fill wins over the hover fill.
    QColor fill = ink(0.04 * hover_.value() * (1 - s));
    if (s > 0) fill = kit::withAlpha(accent(), 0.07 * s + fill.alphaF() * (1 - s));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);

    double x = 2;
    const double mid = height() / 2.0;
    // The bar's alpha is s, so it fades in place without moving the icon or the title.
    p.setBrush(kit::withAlpha(accent(), s));
    p.drawRoundedRect(QRectF(x, mid - 9, 3, 18), 2, 2);  // keeps its place when clear
    x += 3 + 12;
    // The icon's colour, the font weight and the title's ink follow entry_.selected directly, so
    // they switch at once while the fill and the bar follow s.
    const QColor iconColor = entry_.selected ? accent() : muted();
    kit::icons::paint(p, entry_.symbol, QRectF(x + 3, mid - 8, 16, 16), iconColor);
    x += 22 + 12;
    p.setFont(kit::uiFont(15, entry_.selected ? QFont::DemiBold : QFont::Normal));
    p.setPen(entry_.selected ? ink() : ink(0.85));
    const double titleWidth = p.fontMetrics().horizontalAdvance(entry_.title);
    // The title's box is its own width plus 2 and is never elided, in line with sizeHint.
    p.drawText(QRectF(x, 0, titleWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, entry_.title);
    if (entry_.count) {
        p.setFont(kit::uiFont(13));
        p.setPen(muted());
        // The count is right-aligned 10 from the right edge; the dot, when set, is drawn from 20
        // to 12 from that edge.
        p.drawText(QRectF(0, 0, width() - 10, height()), Qt::AlignVCenter | Qt::AlignRight, *entry_.count);
    }
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawEllipse(QRectF(width() - 12 - 8, mid - 4, 8, 8));
    }
}

// --- RecentRow ---

RecentRow::RecentRow(RailModel& model, const RecentEntry& entry, QWidget* parent)
    : QWidget(parent), model_(model), entry_(entry) {
    // 46 high, and as wide as the column allows.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(46);
    // A 24-wide trash button, its glyph in the bad colour on a 7 % ink circle. place() shows it
    // only while the row is hovered.
    delete_ = new RoundIconButton(
        QStringLiteral("trash"), 24, 11, [] { return kit::badColor.resolve(dark()); }, [] { return ink(0.07); }, this);
    delete_->setObjectName("deleteProject");
    kit::quickTip(delete_, kit::localized("Șterge proiectul"));
    delete_->hide();
    // The button only asks the model to confirm; nothing is deleted here.
    connect(delete_, &QAbstractButton::clicked, this, [this] { model_.confirmDelete(entry_.id); });
    // A row built while a rename of its project is open gets its field at once.
    syncEditor();
}

// Unhooks and removes the field before the row itself goes.
RecentRow::~RecentRow() { dropEditor(); }

// The rename is held by the model as one optional id, so only the row whose id matches it is
// renaming.
bool RecentRow::renaming() const { return model_.renaming() == entry_.id; }

void RecentRow::setEntry(const RecentEntry& entry) {
    entry_ = entry;
    syncEditor();
    place();
    update();
}

void RecentRow::syncEditor() {
    // The field starts with the model's rename text. Each edit the user makes is written back, and
    // Return commits the rename.
    if (renaming() && !editor_) {
        editor_ = new QLineEdit(model_.renameText(), this);
        editor_->setObjectName("renameField");
        editor_->setFrame(false);
        editor_->setFont(kit::uiFont(13.5, QFont::DemiBold));
        editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
        editor_->setStyleSheet(QStringLiteral("background: transparent"));
        editor_->installEventFilter(this);
        // textEdited fires only for the user's edits, so text that is set in code is not written
        // back.
        connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setRenameText(text); });
        connect(editor_, &QLineEdit::returnPressed, this, [this] { model_.commitRename(entry_.id); });
        editor_->show();
        // Focused once it is on screen.
        QTimer::singleShot(0, editor_, [editor = editor_] { editor->setFocus(Qt::OtherFocusReason); });
    } else if (!renaming() && editor_) {
        dropEditor();
    }
    // The name's tip, except while the name is being edited.
    if (renaming())
        delete kit::QuickTip::on(this);
    else
        fullTextTip(this, entry_.name);
    // The field's geometry and the delete button depend on the rename state, so both are placed
    // again.
    place();
}

void RecentRow::dropEditor() {
    if (!editor_) return;
    // Taking the field away is not a focus loss the user made: it never commits.
    editor_->removeEventFilter(this);
    // Drops every connection from the field to this row, so none of its signals reach the model
    // any more.
    editor_->disconnect(this);
    editor_->hide();
    // deleteLater lets a call that began in the field's own signal or event finish before the
    // field is destroyed.
    editor_->deleteLater();
    editor_ = nullptr;
}

void RecentRow::place() {
    // Shown only while hovered, for a project that can be deleted, and not during a rename.
    delete_->setVisible(hovering_ && entry_.deletable && !renaming());
    // 8 in from the right and centred vertically.
    delete_->move(width() - 8 - delete_->width(), (height() - delete_->height()) / 2);
    // The field starts at 25 (10 inset, the 8-wide dot, a gap of 7), like the name text, and
    // leaves 8 above and below it.
    if (editor_) editor_->setGeometry(10 + 8 + 7, 8, width() - 25 - 8, height() - 16);
}

void RecentRow::resizeEvent(QResizeEvent*) { place(); }

void RecentRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    place();
    update();
    QWidget::enterEvent(event);
}

void RecentRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    place();
    update();
    QWidget::leaveEvent(event);
}

bool RecentRow::eventFilter(QObject* watched, QEvent* event) {
    // Escape cancels and is swallowed, so the field does not handle it too. Losing focus commits.
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            model_.cancelRename();
            return true;
        }
        // Presses elsewhere in the app are committed by RecentSection's press monitor.
        if (event->type() == QEvent::FocusOut) model_.commitRename(entry_.id);
    }
    return QWidget::eventFilter(watched, event);
}

void RecentRow::mouseReleaseEvent(QMouseEvent* event) {
    // A left release opens the project only when it ends inside the row, and never during a
    // rename.
    if (event->button() != Qt::LeftButton || renaming() || !rect().contains(event->position().toPoint())) return;
    model_.clickRecent(entry_.id);
}

void RecentRow::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is also ignored during a rename, so a click in the field does not reach the
    // model.
    if (event->button() == Qt::LeftButton && !renaming()) model_.doubleClickRecent(entry_.id);
}

void RecentRow::contextMenuEvent(QContextMenuEvent* event) {
    if (renaming()) return;
    QMenu menu(this);
    const Uuid id = entry_.id;
    // The actions copy the id and hold the model by reference rather than read entry_ when they
    // run.
    RailModel& model = model_;
    menu.addAction(kit::localized("Deschide"), this, [&model, id] { model.openProject(id); });
    QAction* rename = menu.addAction(kit::localized("Redenumește"), this, [&model, id] { model.startRename(id); });
    // Renaming is off while the project is busy; deleting follows the entry's deletable flag.
    rename->setEnabled(!entry_.busy);
    menu.addSeparator();
    QAction* remove = menu.addAction(kit::localized("Șterge proiectul"));
    remove->setEnabled(entry_.deletable);
    // Run after the menu has closed: the alert must not stack on the menu.
    connect(remove, &QAction::triggered, &model_, [&model, id] {
        // The model is the timer's context, so the confirmation still runs if a refresh deletes
        // this row first.
        QTimer::singleShot(0, &model, [&model, id] { model.confirmDelete(id); });
    });
    menu.exec(event->globalPos());
    // The menu held the focus while "Redenumește" ran: the field takes it once the menu has gone.
    if (editor_) editor_->setFocus(Qt::OtherFocusReason);
}

void RecentRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool editing = renaming();
    QColor fill = Qt::transparent;
    // A selected or renaming row gets a 10 % accent fill; otherwise a hovered row gets 5 % ink.
    if (editing || entry_.selected) fill = kit::withAlpha(accent(), 0.1);
    else if (hovering_) fill = ink(0.05);  // the hover fill
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    const double mid = height() / 2.0;
    // The status dot takes the first colour of its status kind.
    p.setBrush(kit::statusKindColor(recentStatusKind(entry_.status)).first.resolve(dark()));
    p.drawEllipse(QRectF(10, mid - 4, 8, 8));
    // During a rename only the fill and the dot are painted; the field shows the name.
    if (editing) return;
    const double x = 10 + 8 + 7;
    // The text stops 7 short of the delete button while it shows, so it never runs under it.
    const double right = width() - 8 - (delete_->isVisible() ? delete_->width() + 7 : 0);
    QFont name = kit::uiFont(13.5, entry_.selected ? QFont::DemiBold : QFont::Medium);
    QFont detail = kit::uiFont(11);
    const QFontMetricsF nm(name), dm(detail);
    // The name and the detail are centred as one block, 1 apart.
    const double top = mid - (nm.height() + 1 + dm.height()) / 2;
    p.setFont(name);
    p.setPen(ink());
    p.drawText(QRectF(x, top, right - x, nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nm.elidedText(entry_.name, Qt::ElideRight, right - x));
    p.setFont(detail);
    p.setPen(muted());
    p.drawText(QRectF(x, top + nm.height() + 1, right - x, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               dm.elidedText(entry_.detail, Qt::ElideRight, right - x));
}

// --- RecentSection ---

RecentSection::RecentSection(RailModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // A divider, a heading with the add button, then the scrolling rows.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 36, 0, 0);  // the gap above the section
    outer->setSpacing(0);
    outer->addWidget(new Divider(0, 0));
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(10, 14, 10, 6);
    auto* title = new RailLabel(kit::upperCased(kit::localized("Proiecte recente")), 11, QFont::DemiBold, true);
    QFont f = title->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    title->setFont(f);
    heading->addWidget(title);
    heading->addStretch(1);
    add_ = new RoundIconButton(
        QStringLiteral("plus"), 22, 11, [] { return accent(); }, [] { return kit::withAlpha(accent(), 0.12); });
    add_->setObjectName("newProject");
    kit::labelTip(add_, kit::localized("Proiect nou"), false);
    connect(add_, &QAbstractButton::clicked, &model_, &RailModel::addProject);
    heading->addWidget(add_);
    outer->addLayout(heading);

    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(2);
    // The rows scroll inside the area, which takes any height the section is given.
    scroll_ = kit::clearScrollArea(content, false);
    outer->addWidget(scroll_, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    connect(&model_, &RailModel::recentChanged, this, &RecentSection::refresh);
    // A rename change refreshes the rows and then installs or removes the press monitor.
    connect(&model_, &RailModel::renameChanged, this, [this] {
        refresh();
        followRename();
    });
    refresh();
}

// Everything but the scroll area, plus one row. With a heading hint of h this is 36 + 1 + h + 46,
// so the section asks for room for one row only.
QSize RecentSection::sizeHint() const {
    const QMargins margins = layout()->contentsMargins();
    int height = margins.top() + margins.bottom();
    for (int i = 0; i < layout()->count(); ++i) {
        QLayoutItem* item = layout()->itemAt(i);
        if (item->widget() != scroll_) height += item->sizeHint().height();
    }
    const int row = rows_.empty() ? 0 : rows_.front()->sizeHint().height();
    return {QWidget::sizeHint().width(), height + row};
}

RecentSection::~RecentSection() {
    // Removes the app-wide filter if a rename was still open.
    if (monitoring_) qApp->removeEventFilter(this);
}

RecentRow* RecentSection::row(const Uuid& id) const {
    for (RecentRow* r : rows_)
        if (r->entry().id == id) return r;
    return nullptr;
}

void RecentSection::refresh() {
    add_->setEnabled(model_.canAddProject());
    const auto entries = model_.recentEntries();
    // Same ids in the same order: the rows are updated in place and keep their field, tip and
    // hover.
    const bool same = entries.size() == rows_.size() &&
                      std::equal(entries.begin(), entries.end(), rows_.begin(),
                                 [](const RecentEntry& e, const RecentRow* r) { return e.id == r->entry().id; });
    if (same) {
        for (std::size_t i = 0; i < entries.size(); ++i) rows_[i]->setEntry(entries[i]);
        return;
    }
    // Otherwise every row goes. Hiding takes each row off screen at once, before deleteLater runs.
    for (RecentRow* r : rows_) {
        r->hide();
        r->deleteLater();
    }
    rows_.clear();
    // Removes the old items and stretch; the new stretch keeps the rows at the top.
    clearLayout(column_);
    for (const auto& e : entries) {
        auto* r = new RecentRow(model_, e);
        column_->addWidget(r);
        rows_.push_back(r);
    }
    column_->addStretch(1);
}

void RecentSection::followRename() {
    // The press monitor lives exactly as long as a rename is open.
    const bool want = model_.renaming().has_value();
    if (want == monitoring_) return;
    monitoring_ = want;
    if (want)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool RecentSection::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on the application, so it sees presses on every widget while a
    // rename is open.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && model_.renaming()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        RecentRow* editing = row(*model_.renaming());
        QLineEdit* field = editing ? editing->editor() : nullptr;
        // The field's rectangle in global coordinates, compared with the press's global position.
        const bool inside = field && field->isVisible() &&
                            QRect(field->mapToGlobal(QPoint(0, 0)), field->size()).contains(mouse->globalPosition().toPoint());
        // Only a left press outside the field commits. A press inside, or with another button,
        // leaves the rename open.
        if (mouse->button() == Qt::LeftButton && !inside) {
            // After the press has reached its target; the press itself goes on.
            QTimer::singleShot(0, &model_, [model = &model_, id = *model_.renaming()] { model->commitRename(id); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- ActivityCard ---

ActivityCard::ActivityCard(const ActivityCardData& data, QWidget* parent)
    : QAbstractButton(parent), hover_([this] { update(); }) {
    // The height is fixed from sizeHint before any data is set.
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setData(data);
}

void ActivityCard::setData(const ActivityCardData& data) {
    data_ = data;
    // The tip shows the subtitle and the detail together and keeps its state as the detail changes
    // on each refresh.
    fullTextTip(this, data.subtitle + QStringLiteral(" · ") + data.detail);
    update();
}

void ActivityCard::enterEvent(QEnterEvent* event) {
    hover_.setTarget(1);
    QAbstractButton::enterEvent(event);
}

void ActivityCard::leaveEvent(QEvent* event) {
    hover_.setTarget(0);
    QAbstractButton::leaveEvent(event);
}

void ActivityCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Slightly larger under the pointer, about the centre.
    const double scale = 1.0 + 0.03 * hover_.value();
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);
    // The content is inset 6 at the sides and 4 at the top and bottom.
    const QRectF area = QRectF(rect()).adjusted(6, 4, -6, -4);
    double y = area.top();
    QFont head = kit::uiFont(12.5, QFont::DemiBold);
    const QFontMetricsF hm(head);
    // A 12-wide symbol, centred on the title's line.
    kit::icons::paint(p, data_.symbol, QRectF(area.left(), y + (hm.height() - 12) / 2, 12, 12), accent());
    QFont percent = kit::uiFont(11.5, QFont::DemiBold);
    const QString pct = percentText(data_.fraction);
    const double pw = QFontMetricsF(percent).horizontalAdvance(pct);
    p.setFont(head);
    p.setPen(ink());
    const double tx = area.left() + 12 + 6;
    // The title is elided to the room left of the percentage, less a gap of 6.
    p.drawText(QRectF(tx, y, area.right() - pw - 6 - tx, hm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               hm.elidedText(data_.title, Qt::ElideRight, area.right() - pw - 6 - tx));
    p.setFont(percent);
    p.setPen(muted());
    p.drawText(QRectF(area.right() - pw, y, pw, hm.height()), Qt::AlignRight | Qt::AlignVCenter, pct);
    y += hm.height() + 5;
    QFont sub = kit::uiFont(11.5);
    const QFontMetricsF sm(sub);
    p.setFont(sub);
    p.setPen(ink());
    p.drawText(QRectF(area.left(), y, area.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(data_.subtitle, Qt::ElideRight, area.width()));
    y += sm.height() + 5;
    QFont det = kit::uiFont(11);
    const QFontMetricsF dm(det);
    p.setFont(det);
    p.setPen(muted());
    p.drawText(QRectF(area.left(), y, area.width(), dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               dm.elidedText(data_.detail, Qt::ElideRight, area.width()));
    // A gap of 5 and 1 more above the 4-high bar.
    y += dm.height() + 5 + 1;
    const QRectF track(area.left(), y, area.width(), 4);
    p.setPen(Qt::NoPen);
    p.setBrush(ink(0.12));
    p.drawRoundedRect(track, 2, 2);
    p.setBrush(accent());
    // The fill uses barValue, so NaN or a fraction outside 0 to 1 never leaves the track, while
    // the percentage shows the raw value.
    p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * barValue(data_.fraction), 4), 2, 2);
}

// --- ActivitySection ---

ActivitySection::ActivitySection(RailModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // 8 below the cards; setMinimumHeight and setMaximumHeight add the same 8.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    column_ = new QWidget;
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    scroll_ = kit::clearScrollArea(column_, false);
    outer->addWidget(scroll_);
    connect(&model_, &RailModel::activityChanged, this, &ActivitySection::refresh);
    refresh();
}

void ActivitySection::refresh() {
    const auto data = model_.activityCards();
    setVisible(!data.empty());  // nothing to show takes no space, padding included
    // Cards match by id and symbol, so a card whose id stays but whose kind changes is rebuilt.
    const bool same = data.size() == cards_.size() &&
                      std::equal(data.begin(), data.end(), cards_.begin(), [](const ActivityCardData& d, const ActivityCard* c) {
                          return d.id == c->data().id && d.symbol == c->data().symbol;
                      });
    if (same) {
        for (std::size_t i = 0; i < data.size(); ++i) cards_[i]->setData(data[i]);
    } else {
        for (ActivityCard* c : cards_) {
            c->hide();
            c->deleteLater();
        }
        cards_.clear();
        clearLayout(column_->layout());
        for (const auto& d : data) {
            auto* card = new ActivityCard(d);
            // The click reads the card's data when it happens, so data set later by setData is
            // used.
            connect(card, &QAbstractButton::clicked, this, [this, card] { model_.openActivity(card->data()); });
            column_->layout()->addWidget(card);
            cards_.push_back(card);
        }
    }
    // The cards' heights plus 10 between each pair: two cards of 80 give 170.
    int content = 0;
    for (ActivityCard* c : cards_) content += c->height();
    content += 10 * std::max(0, int(cards_.size()) - 1);
    // Capped at activityMaxHeight and never below 1: three cards of 80 give 260, capped to 230.
    wanted_ = std::min(activityMaxHeight, std::max(content, 1));
    // The recent list above gives way first (it asks for little); only a window too low for every card
    // makes the cards scroll, one of them always in sight.
    const int least = cards_.empty() ? wanted_ : std::min(wanted_, cards_.front()->height());
    // The first card's height, or wanted_ if that is smaller.
    scroll_->setMinimumHeight(least);
    scroll_->setMaximumHeight(wanted_);
    // Adds the outer bottom margin of 8.
    setMinimumHeight(least + 8);
    setMaximumHeight(wanted_ + 8);
    updateGeometry();
}

// The height refresh worked out, with its 8 below.
QSize ActivitySection::sizeHint() const { return {QWidget::sizeHint().width(), wanted_ + 8}; }

// --- UpdateCard ---

UpdateCard::UpdateCard(RailModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* outer = new QVBoxLayout(this);
    // The 6 added below matches the 6 that paintEvent leaves out of the fill, which leaves a gap
    // under the card.
    outer->setContentsMargins(10, 10, 10, 10 + 6);
    outer->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* icon = new QLabel;
    icon->setFixedSize(18, 18);
    icon->setObjectName("updateIcon");
    icon->setPixmap(kit::icons::pixmap(QStringLiteral("arrow.down.circle.fill"), {18, 18}, accent(), devicePixelRatioF()));
    top->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new RailLabel(kit::localized("Actualizare disponibilă"), 13, QFont::DemiBold, false));
    version_ = new RailLabel(QString(), 12, QFont::Normal, true);
    texts->addWidget(version_);
    top->addLayout(texts);
    top->addStretch(1);
    outer->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    update_ = new kit::KitButton(kit::localized("Actualizează"), kit::ButtonLook::accent);
    update_->setObjectName("updateNow");
    update_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both buttons only call the model; refresh turns them off while an update is busy.
    connect(update_, &QAbstractButton::clicked, &model_, &RailModel::startUpdateDownload);
    buttons->addWidget(update_, 1);
    skip_ = new TextButton(kit::localized("Omite"), 12);
    skip_->setObjectName("skipUpdate");
    connect(skip_, &QAbstractButton::clicked, &model_, &RailModel::skipUpdate);
    buttons->addWidget(skip_);
    outer->addLayout(buttons);
    status_ = new RailLabel(QString(), 11, QFont::Normal, true);
    status_->setWordWrap(true);  // as many lines as it needs
    outer->addWidget(status_);
    connect(&model_, &RailModel::updateChanged, this, &UpdateCard::refresh);
    refresh();
}

void UpdateCard::refresh() {
    version_->setText(model_.updateVersionText());
    update_->setText(model_.updateButtonText());
    update_->setEnabled(!model_.updateBusy());
    skip_->setEnabled(!model_.updateBusy());
    status_->setText(model_.updateStatus());
    // The status line takes no room while empty, and the whole card is hidden unless an update is
    // available.
    status_->setVisible(!model_.updateStatus().isEmpty());
    setVisible(model_.updateAvailable());
    updateGeometry();
}

void UpdateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::withAlpha(accent(), 0.14));
    // A 14 % accent fill that stops 6 above the bottom.
    p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -6), 12, 12);
}

// --- HelpMenu ---

namespace {
// The hover fill depends on underMouse(), so entering and leaving repaint the entry.
class HelpEntry final : public QAbstractButton {
public:
    HelpEntry(QString icon, const QString& title, QWidget* parent = nullptr) : QAbstractButton(parent), icon_(std::move(icon)) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(8 + 20 + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink(0.05));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        kit::icons::paint(p, icon_, QRectF(10 + 3, height() / 2.0 - 7, 14, 14), accent());
        p.setFont(kit::uiFont(13.5, QFont::Medium));
        p.setPen(ink());
        p.drawText(QRectF(10 + 20 + 10, 0, width() - 50, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    QString icon_;
};
}  // namespace

// A frameless popup window, 250 wide, with a translucent background so its rounded corners show.
HelpMenu::HelpMenu(RailModel& model, QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), model_(model) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(250);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    // The titles are marked with QT_TRID_NOOP and localized only when the entries are built.
    const std::tuple<const char*, const char*, HelpSheet> items[] = {
        {"sparkles", QT_TRID_NOOP("Prezentare rapidă"), HelpSheet::welcome},
        {"book.pages", QT_TRID_NOOP("Ghid de utilizare"), HelpSheet::guide},
        {"text.bubble", QT_TRID_NOOP("Spune-ne ce să îmbunătățim"), HelpSheet::feedback},
    };
    for (const auto& [icon, title, sheet] : items) {
        auto* entry = new HelpEntry(QString::fromLatin1(icon), kit::localized(title));
        // The sheet is copied into the lambda, so each entry presents its own sheet.
        connect(entry, &QAbstractButton::clicked, &model_, [this, sheet = sheet] { model_.presentAfterHelp(sheet); });
        column->addWidget(entry);
        entries_.push_back(entry);
    }
}

void HelpMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink(0.12), 0.5));
    p.setBrush(kit::raisedColor.resolve(dark()));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void HelpMenu::hideEvent(QHideEvent* event) {
    // A click outside closes the popup.
    model_.setShowHelp(false);
    // Once the model's flag is false, syncHelp finds that the popup already matches and does
    // nothing.
    QWidget::hideEvent(event);
}

// --- Rail ---

Rail::Rail(model::AppModel& model, model::Router& router, model::Updater* updater, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<RailModel>(model, router, updater)) {
    // The margin is added on the left only; the outer layout also puts it above and below, but not
    // on the right.
    setFixedWidth(columnWidth + margin);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, 0, margin);
    // A rounded glass panel of radius 30 holds the whole column.
    panel_ = new kit::GlassFrame(kit::GlassTreatment::panel, kit::KitShape::rounded(30));
    outer->addWidget(panel_);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);

    header_ = new Header;
    header_->setObjectName("railHeader");
    connect(header_, &QAbstractButton::clicked, model_.get(), &RailModel::goHome);
    column->addWidget(header_);
    column->addSpacing(12);
    // Rows start with only their item; refreshNav fills in the title and the rest. The item is how
    // row() and refreshNav find each row.
    auto addRow = [&](NavItem item) {
        auto* row = new RailRow({item, {}, {}, {}, false});
        connect(row, &QAbstractButton::clicked, model_.get(), [this, item] { model_->activate(item); });
        navRows_.push_back(row);
        return row;
    };
    // Home, profiles and projects go above the recent list; settings and help go below the
    // divider.
    for (NavItem item : {NavItem::home, NavItem::profiles, NavItem::projects}) column->addWidget(addRow(item));
    recent_ = new RecentSection(*model_);
    column->addWidget(recent_, 1);
    // Takes the height left over when there is no recent list to take it.
    column->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    activity_ = new ActivitySection(*model_);
    column->addWidget(activity_);
    update_ = new UpdateCard(*model_);
    column->addWidget(update_);
    column->addWidget(new Divider(4, 4));
    for (NavItem item : {NavItem::settings, NavItem::help}) column->addWidget(addRow(item));
    // The help row was added just above, so row() finds it.
    kit::quickTip(row(NavItem::help), kit::localized("Ghid și feedback"));

    // The panel's layout requests tell Rail when the room for the recent list may have changed.
    panel_->installEventFilter(this);
    // A child of the rail, but shown as its own popup window.
    help_ = new HelpMenu(*model_, this);
    connect(model_.get(), &RailModel::navChanged, this, &Rail::refreshNav);
    // An update changes the dot and the tip of the settings row, so it also refreshes the
    // navigation.
    connect(model_.get(), &RailModel::updateChanged, this, &Rail::refreshNav);
    connect(model_.get(), &RailModel::helpChanged, this, &Rail::syncHelp);
    refreshNav();
}

Rail::~Rail() = default;

RailRow* Rail::row(NavItem item) const {
    for (RailRow* r : navRows_)
        if (r->entry().item == item) return r;
    return nullptr;
}

std::vector<RailRow*> Rail::rows() const {
    std::vector<RailRow*> shown;
    // Only the rows that are not hidden.
    for (RailRow* r : navRows_)
        if (!r->isHidden()) shown.push_back(r);
    return shown;
}

void Rail::refreshNav() {
    const auto entries = model_->navEntries();
    for (std::size_t i = 0; i < navRows_.size(); ++i) {
        RailRow* r = navRows_[i];
        const NavItem item = r->entry().item;
        // A row whose item the model does not list is hidden; each other row takes the model's
        // entry.
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const NavEntry& e) { return e.item == item; });
        r->setVisible(found != entries.end());
        if (found != entries.end()) r->setEntry(*found);
    }
    // The settings row is always built, so row() finds it here.
    RailRow* settings = row(NavItem::settings);
    settings->setDot(model_->updateAvailable());
    builtTip(settings, model_->settingsTip());
    // Rows that were shown or hidden change the room left for the recent list.
    fitRecent();
    panel_->setOnPhoto(model_->onPhoto());
}

// The minimum heights of every shown item except the recent list and the zero-high stretch, plus
// one spacing for each shown widget. The list shows only if the model wants it and the rest of the
// panel meets its minimum: with a panel of 700, 560 used and a minimum of 150, the list hides.
void Rail::fitRecent() {
    auto* column = static_cast<QVBoxLayout*>(panel_->layout());
    const QMargins margins = column->contentsMargins();
    int others = margins.top() + margins.bottom();
    int shown = 0;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        QWidget* w = item->widget();
        if (w == recent_ || (w && w->isHidden())) continue;
        // The expanding spacer has a zero hint and is skipped; the fixed spacing of 12 has a
        // non-zero hint and counts.
        if (!w && item->spacerItem() && item->sizeHint().height() == 0) continue;  // the stretch
        others += w ? w->minimumSizeHint().expandedTo(w->minimumSize()).height() : item->minimumSize().height();
        if (w) ++shown;
    }
    others += column->spacing() * shown;
    const bool room = panel_->height() - others >= recent_->minimumSizeHint().height();
    const bool show = model_->showsRecent() && room;
    // Visibility is set only when it has to change.
    if (recent_->isHidden() == show) recent_->setVisible(show);
}

void Rail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRecent();
}

// Queued, so fitRecent measures after the layout request has been handled and not while it is
// being handled.
bool Rail::eventFilter(QObject* watched, QEvent* event) {
    // A card came or went, or the update notice: the room for the recent list changed.
    if (watched == panel_ && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &Rail::fitRecent, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void Rail::syncHelp() {
    // The model's flag decides; nothing happens when the popup already matches it.
    if (model_->showHelp() == help_->isVisible()) return;
    if (!model_->showHelp()) {
        help_->hide();
        return;
    }
    // Beside the rail, level with the Help row.
    RailRow* anchor = row(NavItem::help);
    help_->adjustSize();
    // adjustSize gives the popup its height first, so it can sit 8 to the right of the help row,
    // centred on it.
    const QPoint at = anchor->mapToGlobal(QPoint(anchor->width() + 8, anchor->height() / 2 - help_->height() / 2));
    help_->move(at);
    help_->show();
}

void Rail::showEvent(QShowEvent* event) {
    // The activity cards refresh only while the rail is shown.
    model_->setActivityRefresh(true);
    QWidget::showEvent(event);
}

void Rail::hideEvent(QHideEvent* event) {
    model_->setActivityRefresh(false);
    QWidget::hideEvent(event);
}

}  // namespace orvane::rail
