/*
 * Draws one project as a row in the projects list: a selection mark, a thumbnail, the name and
 * subtitle, a failed count, progress, export and re-edit buttons, rename controls, a trash button
 * and a chevron. Selection, hover and rename state live in ProjectsListModel, not in the row.
 * sync() copies the project and reads that state to decide which parts are visible. While the list
 * names this project as renaming, syncEditor swaps the name label for a line edit. Return, "Gata"
 * or focus loss commit the edit, and Escape dismisses it. A left click released inside the row
 * toggles selection while selecting and opens the project otherwise.
 */
#include "app/projects/project_row.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/cards.h"
#include "app/kit/fonts.h"
#include "app/kit/icons.h"
#include "app/kit/localization.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"
#include "app/projects/project_cover.h"

namespace orvane::projects {

namespace {

// Read on every call, so colours resolved at paint time follow a theme switch without any extra
// signal.
bool dark() { return kit::Appearance::instance().isDark(); }

kit::KitButton* outlineButton(const QString& text, const QString& symbol, const QString& name) {
    auto* b = new kit::KitButton(text, kit::ButtonLook::outline);
    b->setSymbol(symbol);
    b->setObjectName(name);
    b->setProperty("controlSize", QStringLiteral("small"));
    return b;
}

// The rename field's capsule: the primary colour at 10 % with an accent ring at 70 %.
QString renameFieldStyle() {
    // Fill and ring use HexArgb names so their alpha survives into the style sheet. The text
    // colour is plain opaque hex.
    const bool d = dark();
    const QColor fill = kit::withAlpha(kit::primaryLabelColor.resolve(d), 0.10);
    const QColor ring = kit::withAlpha(kit::accentColor().resolve(d), 0.7);
    return QStringLiteral("QLineEdit{background:%1;color:%3;border:1.5px solid %2;border-radius:13px;padding:3px 10px;}")
        .arg(fill.name(QColor::HexArgb), ring.name(QColor::HexArgb), kit::primaryLabelColor.resolve(d).name());
}

// The selection mark: an empty circle, or a filled check mark in the accent colour when selected.
class CheckMark final : public QWidget {
public:
    CheckMark() {
        setObjectName(QStringLiteral("checkMark"));
        setFixedSize(20, 20);
        // Clicks pass through the mark to the row, whose release handler does the toggling.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setChecked(bool checked) {
        // An unchanged state skips the repaint.
        if (checked == checked_) return;
        checked_ = checked;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        kit::icons::paint(p, checked_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                          QRectF(rect()), (checked_ ? kit::accentColor() : kit::mutedColor).resolve(dark()));
    }

private:
    bool checked_ = false;
};

}  // namespace

// Icon-only round button used for the row's trailing controls. The destructive variant takes the
// bad colour, the others the muted one.
kit::CircleSymbolButton* listIconButton(const QString& symbol, bool destructive) {
    auto* b = new kit::CircleSymbolButton(symbol, 30, 13, destructive ? kit::badColor : kit::mutedColor,
                                          kit::primaryLabelColor.opacity(0.06));
    // A click on it must not take the focus from the rename field (a focus loss commits).
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The thumbnail comes from the caller and is placed into this row's layout. The list view reuses
// the same thumbnail across rebuilds, so the row does not create one itself.
ProjectRow::ProjectRow(ProjectsListModel& list, const Project& project, ProjectFilter section, ProjectThumb* thumb,
                       QWidget* parent)
    : QWidget(parent), list_(list), project_(project), section_(section), thumb_(thumb) {
    setObjectName(QStringLiteral("projectRow"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);

    check_ = new CheckMark;
    row->addWidget(check_);
    row->addWidget(thumb_);

    auto* block = new QVBoxLayout;
    block->setSpacing(2);
    nameLine_ = new QHBoxLayout;
    nameLine_->setContentsMargins(0, 0, 0, 0);
    name_ = new kit::KitLabel(QString(), kit::uiFont(15.5, QFont::DemiBold));
    name_->setObjectName(QStringLiteral("name"));
    name_->setElideMode(Qt::ElideRight);
    // An ignored horizontal policy lets a long name elide instead of widening the row. The
    // subtitle below does the same.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLine_->addWidget(name_);
    block->addLayout(nameLine_);
    subtitle_ = new kit::KitLabel(QString(), kit::uiFont(12.5));
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setColor(kit::mutedColor);
    subtitle_->setElideMode(Qt::ElideRight);
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    block->addWidget(subtitle_);
    row->addLayout(block, 1);

    failed_ = new QWidget;
    auto* failedRow = new QHBoxLayout(failed_);
    failedRow->setContentsMargins(0, 0, 0, 0);
    failedRow->setSpacing(4);
    auto* warning = new kit::SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11.5);
    warning->setInk(kit::badColor);
    failedRow->addWidget(warning);
    failedCount_ = new kit::KitLabel(QString(), kit::uiFont(11.5));
    failedCount_->setColor(kit::badColor);
    failedRow->addWidget(failedCount_);
    row->addWidget(failed_);

    progress_ = new QWidget;
    auto* progress = new QVBoxLayout(progress_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(3);
    progressText_ = new kit::KitLabel(QString(), kit::uiFont(11.5));
    progressText_->setColor(kit::mutedColor);
    progressText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress->addWidget(progressText_, 0, Qt::AlignRight);
    // The bar starts empty. sync() sets its fraction only while progress text exists.
    bar_ = new kit::PillBar(0, kit::StatusKind::accent);
    bar_->setFixedWidth(90);
    progress->addWidget(bar_);
    row->addWidget(progress_);

    export_ = outlineButton(kit::localized("Export în Lightroom"), QStringLiteral("square.and.arrow.up"), "export");
    reedit_ = outlineButton(kit::localized("Reeditează"), QStringLiteral("arrow.triangle.2.circlepath"), "reedit");
    for (auto* b : {export_, reedit_}) {
        // NoFocus keeps a click on these buttons from taking the focus away from an open rename
        // field, which would commit it.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    // Both lambdas read project_.id when clicked, so they act on the project as last passed to
    // sync().
    connect(export_, &QAbstractButton::clicked, this, [this] { list_.requestExport(project_.id); });
    connect(reedit_, &QAbstractButton::clicked, this, [this] { list_.openReedit(project_.id); });

    auto* trailing = new QHBoxLayout;
    trailing->setSpacing(6);
    renameDone_ = new kit::KitButton(kit::localized("Gata"), kit::ButtonLook::accent);
    renameDone_->setSymbol(QStringLiteral("checkmark"));
    renameDone_->setObjectName(QStringLiteral("renameDone"));
    renameDone_->setProperty("controlSize", QStringLiteral("small"));
    renameDone_->setFocusPolicy(Qt::NoFocus);
    connect(renameDone_, &QAbstractButton::clicked, this, [this] { list_.commitRename(project_); });
    renameCancel_ = listIconButton(QStringLiteral("xmark"), false);
    renameCancel_->setObjectName(QStringLiteral("renameCancel"));
    kit::quickTip(renameCancel_, kit::localized("Renunță"));
    connect(renameCancel_, &QAbstractButton::clicked, this, [this] { list_.cancelRename(project_); });
    rename_ = listIconButton(QStringLiteral("pencil"), false);
    rename_->setObjectName(QStringLiteral("rename"));
    kit::quickTip(rename_, kit::localized("Redenumește"));
    connect(rename_, &QAbstractButton::clicked, this, [this] { list_.beginRename(project_); });
    trash_ = listIconButton(QStringLiteral("trash"), true);
    trash_->setObjectName(QStringLiteral("trash"));
    kit::quickTip(trash_, kit::localized("Șterge proiectul"));
    // The click itself does not open the dialog. The zero-delay timer, with the row as context,
    // shows it once the click has been handled.
    connect(trash_, &QAbstractButton::clicked, this, [this] {
        // After this click has finished: the alert must not run inside the button's own handler.
        QTimer::singleShot(0, this, [this] { list_.confirmDelete(project_); });
    });
    for (QWidget* w : std::initializer_list<QWidget*>{renameDone_, renameCancel_, rename_, trash_})
        trailing->addWidget(w);
    row->addLayout(trailing);
    chevron_ = new kit::SymbolView(QStringLiteral("chevron.right"), 11);
    chevron_->setInk(kit::mutedColor.opacity(0.6));
    row->addWidget(chevron_);

    // Only the live rename field uses a style sheet with baked-in colours, so only it needs
    // restyling here. The other parts resolve their colours when painting.
    connect(&kit::Appearance::instance(), &kit::Appearance::changed, this, [this] {
        if (editor_) editor_->setStyleSheet(renameFieldStyle());
    });
    // Run once every child exists, since sync() touches all of them.
    sync(project, section);
}

// Detaches the field first, so its focus loss while the row is being destroyed does not reach the
// list as a commit.
ProjectRow::~ProjectRow() { dropEditor(); }

// True only for the row whose id the list currently holds as the one being renamed.
bool ProjectRow::renaming() const { return list_.renamingID() == project_.id; }

void ProjectRow::sync(const Project& project, ProjectFilter section) {
    project_ = project;
    section_ = section;
    const bool selecting = list_.selecting();
    // A project is selected when its id is in the list's selected set.
    const bool isSelected = list_.selected().count(project_.id) > 0;
    const bool editing = renaming();

    // check_ is always the CheckMark built in the constructor, which is what makes this cast
    // valid.
    static_cast<CheckMark*>(check_)->setChecked(isSelected);
    check_->setVisible(selecting);

    const SectionLook look = sectionLook(section_);
    thumb_->setProject(project_, look.symbol, look.tint);

    const QString name = QString::fromStdString(project_.name);
    name_->setText(name);
    kit::labelTip(name_, name, false);
    const QString subtitle = projectSubtitle(project_);
    subtitle_->setText(subtitle);
    kit::labelTip(subtitle_, subtitle, false);

    const auto failed = project_.failed();
    failed_->setVisible(failed >= 1);
    // The text is always refreshed, but the part stays hidden when nothing failed: 0 hides it, 3
    // shows "3".
    failedCount_->setText(kit::localizedCount("%lld", {(long long)failed}));

    const auto progress = progressText(project_, section_);
    progress_->setVisible(progress.has_value());
    // While there is no progress text the bar is hidden and keeps its last fraction.
    if (progress) {
        progressText_->setText(*progress);
        bar_->setFraction(progressFraction(project_));
    }

    // Export and re-edit are offered in every section except active, and never while selecting.
    // For example, a row in the active section never shows them.
    const bool handOver = section_ != ProjectFilter::active && !selecting;
    export_->setVisible(handOver);
    reedit_->setVisible(handOver);

    // The four controls form three states. Selecting hides them all, renaming shows done and
    // cancel, and otherwise rename and trash are shown.
    renameDone_->setVisible(!selecting && editing);
    renameCancel_->setVisible(!selecting && editing);
    rename_->setVisible(!selecting && !editing);
    trash_->setVisible(!selecting && !editing);
    // Taken while the row is drawn outside selection and rename, so the job is made and kept then.
    if (!selecting && !editing) trash_->setEnabled(!list_.isBusy(project_));
    chevron_->setVisible(!selecting);
    // Runs after the visibility above, and decides whether the name label or the field is shown.
    syncEditor();
    update();
}

void ProjectRow::syncEditor() {
    const bool editing = renaming();
    name_->setVisible(!editing);
    // The field is created once, when renaming starts. Later syncs while still renaming keep the
    // same field and its cursor.
    if (editing && !editor_) {
        // Seeded from the list's rename text rather than the project name, so text typed before a
        // rebuild of the rows carries over to the new field.
        editor_ = new QLineEdit(list_.renameText());
        editor_->setObjectName(QStringLiteral("renameField"));
        editor_->setPlaceholderText(kit::localized("Nume proiect"));
        editor_->setFont(kit::uiFont(15.5, QFont::DemiBold));
        editor_->setFrame(false);
        editor_->setMaximumWidth(380);
        editor_->setStyleSheet(renameFieldStyle());
        // The filter catches Escape and focus loss, which QLineEdit does not report as signals of
        // its own.
        editor_->installEventFilter(this);
        // textEdited fires only for user edits, not for the initial text, so the list receives
        // only what the user typed.
        connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) { list_.setRenameText(text); });
        connect(editor_, &QLineEdit::returnPressed, this, [this] { list_.commitRename(project_); });
        nameLine_->addWidget(editor_);
        // The focus once the field is on screen.
        QTimer::singleShot(0, editor_, [editor = editor_] { editor->setFocus(Qt::OtherFocusReason); });
    } else if (!editing && editor_) {
        dropEditor();
    }
}

void ProjectRow::dropEditor() {
    if (!editor_) return;
    // Taking the field away is not a focus loss the user made: it never commits.
    editor_->removeEventFilter(this);
    // Cuts every connection from the field to the row, so a pending returnPressed or textEdited
    // can no longer reach the list.
    editor_->disconnect(this);
    editor_->hide();
    // deleteLater rather than delete, so the field is not destroyed while one of its own events or
    // signals is still being delivered.
    editor_->deleteLater();
    // Cleared so the next rename builds a fresh field.
    editor_ = nullptr;
}

bool ProjectRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            list_.dismissRename();
            // Consumed here, so the line edit never handles the Escape key itself.
            return true;
        }
        // The renaming check prevents a second commit when the rename has already ended through
        // "Gata", cancel or Escape.
        if (event->type() == QEvent::FocusOut && renaming()) list_.commitRename(project_);
    }
    return QWidget::eventFilter(watched, event);
}

// Looks a button up by object name. A button hidden within the row counts as absent and yields
// null, even if the row itself is not on screen.
QAbstractButton* ProjectRow::control(const QString& name) const {
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{export_, reedit_, renameDone_, renameCancel_,
                                                                      rename_, trash_})
        if (b->objectName() == name) return b->isVisibleTo(this) ? b : nullptr;
    return nullptr;
}

QString ProjectRow::nameText() const { return name_->text(); }
QString ProjectRow::subtitleText() const { return subtitle_->text(); }
// Returns empty while the progress part is hidden, so callers see no stale text.
QString ProjectRow::progressLabel() const { return progress_->isVisibleTo(this) ? progressText_->text() : QString(); }
QString ProjectRow::failedLabel() const { return failed_->isVisibleTo(this) ? failedCount_->text() : QString(); }
// Hover is owned by the list, so at most one row is highlighted even if enter and leave events
// arrive out of order.
bool ProjectRow::highlighted() const { return list_.hovered() == project_.id; }
bool ProjectRow::showsCheckMark() const { return check_->isVisibleTo(this); }

void ProjectRow::setFirst(bool first) {
    first_ = first;
    update();
}

void ProjectRow::setLast(bool last) {
    last_ = last;
    update();
}

// Paints the hover fill and the separator above the row. The card behind the rows is painted by
// another widget.
void ProjectRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = kit::primaryLabelColor.resolve(dark());
    if (highlighted()) {
        // Square where rows meet, rounded like the card at its top and bottom.
        const QRectF r(rect());
        // A radius of 12 is used only at the card's outer edges. A lone row, both first and last,
        // gets four rounded corners, and a middle row gets zero-radius arcs, which makes square
        // corners.
        const double top = first_ ? 12 : 0, bottom = last_ ? 12 : 0;
        QPainterPath path;
        path.moveTo(r.left(), r.top() + top);
        path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
        path.lineTo(r.right() - top, r.top());
        path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
        path.lineTo(r.right(), r.bottom() - bottom);
        path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
        path.lineTo(r.left() + bottom, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
        path.closeSubpath();
        p.fillPath(path, kit::withAlpha(primary, 0.05));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // Every row except the first draws a 1 px line on its top edge. The line runs from x 68 to the
    // right edge, and the 0.5 offset with antialiasing off keeps it on one pixel row.
    if (!first_) {
        p.setPen(QPen(kit::withAlpha(primary, 0.1), 1));
        p.drawLine(QPointF(68, 0.5), QPointF(width(), 0.5));
    }
}

void ProjectRow::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press makes this row the mouse grabber, so it receives the matching
    // release.
    if (event->button() == Qt::LeftButton) event->accept();  // the release comes here
    else QWidget::mousePressEvent(event);
}

void ProjectRow::enterEvent(QEnterEvent* event) {
    // The list records the hovered id and notifies all rows, and each then repaints through its
    // hover sync.
    list_.enterRow(project_.id);
    QWidget::enterEvent(event);
}

void ProjectRow::leaveEvent(QEvent* event) {
    list_.leaveRow(project_.id);
    QWidget::leaveEvent(event);
}

void ProjectRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row, after dragging off it, does nothing, as does any button other
    // than left.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (list_.selecting()) list_.toggleSelection(project_.id);
    else list_.openProject(project_.id);
}

// The actions capture the list and a copy of the project, not the row. The row may be rebuilt and
// destroyed while the menu is open.
QMenu* ProjectRow::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    ProjectsListModel* list = &list_;
    const Project project = project_;
    menu->addAction(kit::localized("Deschide"), menu, [list, id = project.id] { list->openProject(id); });
    menu->addAction(kit::localized("Redenumește"), menu, [list, project] { list->beginRename(project); });
    return menu;
}

void ProjectRow::contextMenuEvent(QContextMenuEvent* event) {
    // exec runs a nested event loop in which a refresh can destroy this row. The QPointer shows
    // whether the row still exists afterwards.
    QPointer<ProjectRow> self(this);
    QMenu* menu = makeContextMenu(nullptr);
    menu->exec(event->globalPos());
    // The menu has no parent, so it must be deleted here once exec returns.
    delete menu;
    // The menu held the focus while "Redenumește" ran: the field takes it once the menu has gone.
    if (self && self->editor_) self->editor_->setFocus(Qt::OtherFocusReason);
}

}  // namespace orvane::projects
