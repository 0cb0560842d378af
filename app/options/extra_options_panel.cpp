/*
 * Builds the Qt widgets of an extra-options panel and keeps them in step with an
 * ExtraOptionsModel. The panel's constructor lays out a header, a first group of option rows with
 * a crop section, and a collapsible smart-retouch group with a beta gate. Each click, slider edit
 * or typed number is forwarded to the model. The model's changed signal runs the panel's refresh,
 * which reads state back into every view through the rows_, blocks_, sliders_ and reveals_ maps
 * that optionBlock fills by option key. A guide sheet is presented over the window while the model
 * asks for it.
 */
#include "app/options/extra_options_panel.h"

#include <QDoubleValidator>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/guide/guide_sheet.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/sheet_host.h"
#include "app/kit/fonts.h"
#include "app/kit/form.h"
#include "app/kit/help_dot.h"
#include "app/kit/icons.h"
#include "app/kit/kit_settings.h"
#include "app/kit/localization.h"
#include "app/kit/motion.h"
#include "app/kit/palette.h"
#include "app/kit/shapes.h"
#include "app/kit/slider.h"
#include "app/kit/symbol_button.h"
#include "app/kit/text.h"

namespace orvane::options {

namespace {

// Read at every paint, so colours follow the current light or dark appearance without caching.
bool dark() { return kit::Appearance::instance().isDark(); }

// The panels' capsule: the primary colour at a low opacity, stronger while its option is on.
void paintCapsule(QWidget* w, double opacity) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // The whole widget rect becomes the capsule, and its colour is resolved here, so a theme
    // change shows on the next repaint.
    p.fillPath(kit::KitShape::capsule().path(QRectF(w->rect())), kit::primaryLabelColor.opacity(opacity).resolve(dark()));
}

// Pass localized = false for text that is already final, such as a status line or the ":" between
// the crop fields.
kit::KitLabel* kitText(const QString& t, const QFont& font, bool localized = true) {
    auto* l = new kit::KitLabel(t, font);
    l->setLocalized(localized);
    return l;
}

// A number typed in a panel: Return commits it (editingFinished) and ends there, so neither a window
// shortcut nor the sheet or page around the panel takes it for their own default action.
class NumberField final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Accepting ShortcutOverride for Return or Enter makes Qt deliver the key to this field as a
    // plain key press instead of firing a matching shortcut, and returning true ends its
    // processing here.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && isCommitKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // The base handler emits editingFinished first; accepting the event only after that keeps
        // the key from reaching parent widgets.
        QLineEdit::keyPressEvent(event);
        if (isCommitKey(event)) event->accept();
    }

private:
    static bool isCommitKey(const QKeyEvent* event) {
        return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    }
};

// "BETA" on a faint capsule.
class BetaBadge final : public QWidget {
public:
    BetaBadge() {
        setFont(kit::uiFont(9.5, QFont::Bold));
        const QFontMetricsF fm(font());
        // The badge is 10 px wider than the text (5 px each side) and 3 px taller; for example, an
        // advance of 28.4 gives ceil(38.4) = 39 px.
        setFixedSize(int(std::ceil(fm.horizontalAdvance(QStringLiteral("BETA")) + 10)), int(std::ceil(fm.height() + 3)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(kit::KitShape::capsule().path(QRectF(rect())), kit::primaryLabelColor.opacity(0.08).resolve(dark()));
        p.setPen(kit::mutedColor.resolve(dark()));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("BETA"));
    }
};

// A line on the faint capsule (the beta gate's row).
class CapsuleRow final : public QWidget {
protected:
    // Fixed at the off-row opacity, because the gate's state is shown by its switch and not by its
    // capsule.
    void paintEvent(QPaintEvent*) override { paintCapsule(this, 0.05); }
};

// A plain text button in the accent colour (the group button).
class AccentTextButton final : public QPushButton {
public:
    // Flat, and painted as bare text by paintEvent, so it has no background or pressed look.
    explicit AccentTextButton(double points) {
        setFlat(true);
        setFont(kit::uiFont(points, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(kit::accentColor().resolve(dark()));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // Text width plus 8 and height plus 4; setStatus calls updateGeometry after changing the
        // text so this hint is read again.
        return {fm.horizontalAdvance(text()) + 8, fm.height() + 4};
    }
};

// A ratio chip: the label on a capsule, white on the accent colour while chosen.
class RatioChip final : public QAbstractButton {
public:
    explicit RatioChip(const QString& label) {
        setText(label);
        setCheckable(true);
        setFont(kit::uiFont(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        // The minimum width and the Expanding policy let chips in one grid row share the width
        // evenly.
        setMinimumWidth(58);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // For example, a label 30 px wide gives max(58, 46) = 58 and one 50 px wide gives 66.
        return {std::max(58, fm.horizontalAdvance(text()) + 16), fm.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = isChecked() ? kit::accentColor().resolve(dark())
                                        : kit::primaryLabelColor.opacity(0.08).resolve(dark());
        p.fillPath(kit::KitShape::capsule().path(QRectF(rect())), fill);
        p.setPen(isChecked() ? QColor(Qt::white) : kit::primaryLabelColor.resolve(dark()));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The crop mode button: the mode's title and an up-down chevron on an edged capsule.
class ModeButton final : public QAbstractButton {
public:
    ModeButton() {
        setFont(kit::uiFont(12.5, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // The sum is 12 px left padding, the text, a 6 px gap, the 9 px chevron and 12 px right
        // padding, which matches the rects used in paintEvent.
        return {12 + fm.horizontalAdvance(text()) + 6 + 9 + 12, fm.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const auto shape = kit::KitShape::capsule();
        p.fillPath(shape.path(r), kit::primaryLabelColor.opacity(0.06).resolve(dark()));
        p.setPen(QPen(kit::primaryLabelColor.opacity(0.1).resolve(dark()), 0.5));
        // Inset by half the 0.5 px pen width so the hairline edge stays inside the widget.
        p.drawPath(shape.path(r.adjusted(0.25, 0.25, -0.25, -0.25)));
        p.setPen(kit::primaryLabelColor.resolve(dark()));
        // The text rect leaves the right 27 px (padding, chevron and gap) free for the chevron.
        p.drawText(r.adjusted(12, 0, -12 - 9 - 6, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        // A 9 x 9 square whose right edge sits 12 px in from the button's right, centred
        // vertically.
        kit::icons::paint(p, QStringLiteral("chevron.up.chevron.down"), QRectF(r.right() - 12 - 9, r.center().y() - 4.5, 9, 9),
                          kit::mutedColor.resolve(dark()));
    }
};

}  // namespace

// --- GroupStatusView ---

GroupStatusView::GroupStatusView(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The status text is set unlocalized; only the button title goes through kit::localized in
    // setStatus.
    text_ = kitText(QString(), kit::uiFont(12), false);
    text_->setColor(kit::mutedColor);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    auto* button = new AccentTextButton(13);
    button->setObjectName("groupButton");
    button_ = button;
    row->addWidget(button_, 0, Qt::AlignVCenter);
}

void GroupStatusView::setStatus(const GroupStatus& status) {
    text_->setText(status.text());
    button_->setText(kit::localized(status.buttonTitle()));
    // AccentTextButton's sizeHint depends on its text, so the layout must be told to read it
    // again.
    button_->updateGeometry();
}

QString GroupStatusView::text() const { return text_->shownText(); }

// --- OptionRowView ---

OptionRowView::OptionRowView(const OptionRow& option, QWidget* parent) : QAbstractButton(parent) {
    // Each row is named after its option key.
    setObjectName(QString::fromLatin1(option.key));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 9, 14, 9);
    line->setSpacing(8);
    auto* symbol = new kit::SymbolView(QString::fromLatin1(option.symbol), 14, 20);
    symbol->setInk(kit::accentColor());
    line->addWidget(symbol);
    auto* title = kitText(QString::fromUtf8(option.title), kit::uiFont(14, QFont::DemiBold));
    title->setElideMode(Qt::ElideRight);
    line->addWidget(title, 0);
    // The badge follows the title only for options marked beta.
    if (option.beta) line->addWidget(new BetaBadge, 0, Qt::AlignVCenter);
    help_ = new kit::HelpDot(QString::fromUtf8(option.help), 13);
    line->addWidget(help_);
    line->addStretch(1);
    onMark_ = new kit::SymbolView(QStringLiteral("checkmark.circle.fill"), 17);
    onMark_->setInk(kit::accentColor());
    offMark_ = new kit::SymbolView(QStringLiteral("circle"), 17);
    offMark_->setInk(kit::mutedColor.opacity(0.7));
    line->addWidget(onMark_);
    line->addWidget(offMark_);
    // These children let clicks pass through to the row button; the help dot is left out so it
    // keeps handling its own clicks.
    for (QWidget* w : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(title), static_cast<QWidget*>(onMark_), static_cast<QWidget*>(offMark_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The capsule colour is resolved at paint time, so a theme change only needs a repaint.
    connect(&kit::Appearance::instance(), &kit::Appearance::changed, this, qOverload<>(&QWidget::update));
    // Only an accent change re-inks the symbol and the on mark; the off mark uses the muted colour
    // and stays as it is.
    connect(&kit::KitSettings::instance(), &kit::KitSettings::changed, this, [this, symbol](const QString& key) {
        if (key != QLatin1String("accentIndex")) return;
        symbol->setInk(kit::accentColor());
        onMark_->setInk(kit::accentColor());
    });
    // Starts off; the panel's refresh then sets the model's real state.
    setOn(false);
}

// Exactly one of the two marks is visible at any time, and the repaint updates the capsule
// opacity.
void OptionRowView::setOn(bool on) {
    on_ = on;
    onMark_->setVisible(on);
    offMark_->setVisible(!on);
    update();
}

// Option capsules are drawn at 0.1 opacity while on and 0.05 while off.
void OptionRowView::paintEvent(QPaintEvent*) { paintCapsule(this, on_ ? 0.1 : 0.05); }

// --- OptionSwitch ---

OptionSwitch::OptionSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void OptionSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.fillPath(kit::KitShape::capsule().path(track), isChecked() ? kit::accentColor().resolve(dark())
                                                                  : kit::primaryLabelColor.opacity(0.15).resolve(dark()));
    // The knob is the track height less 2 px on each side; for example, a 24 px tall switch has a
    // 22 px track and an 18 px knob.
    const double d = track.height() - 4;
    // Checked puts the knob at the right end of the track, unchecked at the left.
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

// --- CropSectionView ---

CropSectionView::CropSectionView(ExtraOptionsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 9, 14, 9);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    auto* symbol = new kit::SymbolView(QStringLiteral("crop"), 14, 20);
    symbol->setInk(kit::accentColor());
    line->addWidget(symbol);
    line->addWidget(kitText(QStringLiteral("Decupare"), kit::uiFont(14, QFont::DemiBold)));
    // The help dot starts with the current mode's help; refresh swaps in a new dot when the mode's
    // help changes.
    help_ = new kit::HelpDot(QString::fromUtf8(model_.cropEntry().help), 13);
    line->addWidget(help_);
    line->addStretch(1);
    modeButton_ = new ModeButton;
    modeButton_->setObjectName("cropMode");
    // A fresh menu is built on each click so its check marks show the current mode; exec blocks
    // until it closes, then the unique_ptr deletes it.
    connect(modeButton_, &QAbstractButton::clicked, this, [this] {
        auto menu = makeModeMenu();
        // The menu opens at the button's bottom-left corner.
        menu->exec(modeButton_->mapToGlobal(QPoint(0, modeButton_->height())));
    });
    line->addWidget(modeButton_);
    column->addLayout(line);

    chipArea_ = new QWidget;
    auto* grid = new QGridLayout(chipArea_);
    grid->setContentsMargins(44, 0, 0, 0);
    grid->setSpacing(6);
    const auto& presets = CropSettings::presets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const std::string label = presets[i].label;
        auto* chip = new RatioChip(QString::fromStdString(label));
        // The label is captured by value, so each chip writes its own preset.
        connect(chip, &QAbstractButton::clicked, this, [this, label] {
            model_.setCropRatio(label);
            refresh();  // a press on the chosen chip writes nothing new, yet must stay chosen
        });
        // Five chips per grid row; for example, preset 7 lands in row 1, column 2.
        grid->addWidget(chip, int(i) / 5, int(i) % 5);
        chips_.push_back(chip);
    }
    column->addWidget(chipArea_);

    customArea_ = new QWidget;
    auto* fields = new QHBoxLayout(customArea_);
    fields->setContentsMargins(44, 0, 0, 0);
    fields->setSpacing(8);
    auto* caption = kitText(QStringLiteral("Lățime : înălțime"), kit::uiFont(12));
    caption->setColor(kit::mutedColor);
    fields->addWidget(caption);
    fields->addStretch(1);
    auto field = [&](bool width) {
        auto* f = new NumberField;
        f->setObjectName(width ? "cropWidth" : "cropHeight");
        f->setFixedWidth(54);
        f->setPlaceholderText(width ? QStringLiteral("3") : QStringLiteral("2"));
        // Each field commits only its own side when editing finishes.
        connect(f, &QLineEdit::editingFinished, this, [this, width] { commitSide(width); });
        return f;
    };
    widthField_ = field(true);
    heightField_ = field(false);
    fields->addWidget(widthField_);
    fields->addWidget(kitText(QStringLiteral(":"), kit::uiFont(12), false));
    fields->addWidget(heightField_);
    column->addWidget(customArea_);
    // Sets the mode title, the visible area, the chip states and the field texts before the first
    // show.
    refresh();
}

std::unique_ptr<QMenu> CropSectionView::makeModeMenu() {
    auto menu = std::make_unique<QMenu>();
    const auto current = model_.cropMode();
    // The mode that matches the model's current one is the only checked action.
    for (const auto& entry : cropModeTitles()) {
        QAction* a = menu->addAction(kit::localized(entry.title));
        a->setCheckable(true);
        a->setChecked(entry.mode == current);
        const auto mode = entry.mode;
        // Only the model is changed here; the section's refresh is driven by the panel's refresh,
        // which runs on the model's changed signal.
        connect(a, &QAction::triggered, this, [this, mode] { model_.setCropMode(mode); });
    }
    return menu;
}

void CropSectionView::commitSide(bool width) {
    QLineEdit* f = sideField(width);
    // Text that is no usable number is refused: the field shows the stored value again.
    model_.commitCustomSide(width, f->text(), QLocale());
    // Writing the model's text back also shows accepted input in the model's own formatting.
    f->setText(model_.customSideText(width, QLocale()));
}

void CropSectionView::refresh() {
    const auto mode = model_.cropMode();
    // updateGeometry follows because ModeButton's sizeHint depends on its title.
    modeButton_->setText(kit::localized(model_.cropEntry().title));
    modeButton_->updateGeometry();
    const QString help = QString::fromUtf8(model_.cropEntry().help);
    if (help_->text() != help) {
        // A help dot keeps its text: the mode's own replaces it.
        auto* fresh = new kit::HelpDot(help, 13);
        // Item 0 of the section's column is the top line built first in the constructor;
        // replaceWidget keeps the new dot in the old one's place.
        layout()->itemAt(0)->layout()->replaceWidget(help_, fresh);
        // deleteLater, not delete, so the old dot is removed only once control has returned to the
        // event loop.
        help_->deleteLater();
        help_ = fresh;
    }
    chipArea_->setVisible(mode == CropSettings::Mode::ratio);
    const std::string ratio = model_.cropRatio();
    // A chip is checked only when its label equals the stored ratio; if none matches, all stay
    // unchecked.
    for (auto* chip : chips_) chip->setChecked(chip->text().toStdString() == ratio);
    customArea_->setVisible(mode == CropSettings::Mode::custom);
    for (bool width : {true, false}) {
        QLineEdit* f = sideField(width);
        // A focused field is left alone so that a refresh does not overwrite what the user is
        // still typing.
        if (!f->hasFocus()) f->setText(model_.customSideText(width, QLocale()));
    }
    update();
}

void CropSectionView::paintEvent(QPaintEvent*) {
    // A capsule on one line; with its chips or fields below, the same ends on a taller card.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at 0.1 opacity while the model reports the crop as highlighted and 0.05 otherwise.
    p.fillPath(kit::KitShape::rounded(22).path(QRectF(rect())),
               kit::primaryLabelColor.opacity(model_.cropHighlighted() ? 0.1 : 0.05).resolve(dark()));
}

// --- ExtraOptionsPanel ---

ExtraOptionsPanel::ExtraOptionsPanel(OptionsBinding& binding, bool disabled, bool mergeFirstGroup, bool framed,
                                     QWidget* parent)
    : QWidget(parent), model_(binding, disabled, mergeFirstGroup, framed, this) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 2);
    header->setSpacing(8);
    auto* title = kitText(QStringLiteral("Opțiuni suplimentare"), kit::trackedFont(18, QFont::Bold, -0.3));
    header->addWidget(title);
    header->addStretch(1);
    auto* guideButton = new kit::KitButton(QStringLiteral("Cum se combină?"), kit::ButtonLook::outline);
    guideButton->setObjectName("guideButton");
    guideButton->setSymbol(QStringLiteral("questionmark.circle"));
    guideButton->setProperty("controlSize", "small");
    guideButton_ = guideButton;
    // The button only sets the model flag; refresh then calls syncGuide to present the sheet.
    connect(guideButton_, &QAbstractButton::clicked, this, [this] { model_.setShowGuide(true); });
    header->addWidget(guideButton_);
    // Made before its place is known: with mergeFirstGroup it goes into the panel header,
    // otherwise into the Editare section header.
    firstStatus_ = new GroupStatusView;
    connect(firstStatus_->button(), &QAbstractButton::clicked, this,
            [this] { model_.pressGroupButton(model_.firstGroup()); });
    stack->addLayout(header);
    if (mergeFirstGroup) {
        header->addWidget(firstStatus_);
        auto* note = kitText(QStringLiteral("Sunt bifate funcțiile folosite la prima editare; nu trebuie să le bifezi din "
                                         "nou. Debifează-le doar pe cele pe care vrei să le scoți, sau schimbă-le "
                                         "intensitatea."),
                          kit::uiFont(12));
        note->setMaxLines(0);
        note->setColor(kit::mutedColor);
        note->setContentsMargins(4, 0, 4, 0);
        note_ = note;
        stack->addWidget(note_);
    }

    // The option list.
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The first group: its header (unless it stands in the panel's), its rows and the crop.
    auto* editing = new kit::FormSection(QStringLiteral("Editare"), mergeFirstGroup ? nullptr : firstStatus_);
    if (mergeFirstGroup) editing->titleLabel()->hide();
    // Left null when merged, since the section's own title is then hidden.
    editingHeader_ = mergeFirstGroup ? nullptr : editing->titleLabel();
    auto* editingRows = new QWidget;
    auto* rowsColumn = new QVBoxLayout(editingRows);
    rowsColumn->setContentsMargins(8, 8, 8, 8);
    rowsColumn->setSpacing(4);
    // optionBlock also registers each row in the key maps that refresh walks.
    for (const auto& row : ExtraOptionsModel::firstGroupRows()) rowsColumn->addWidget(optionBlock(row));
    crop_ = new CropSectionView(model_);
    rowsColumn->addWidget(crop_);
    editing->addRow(editingRows);
    column->addWidget(editing);

    // Smart retouch: closed as the panel is made, opened each time it comes on screen.
    retouch_ = new kit::ToolGroup(QStringLiteral("Retușare inteligentă · AI"), QStringLiteral("sparkles"), false);
    retouchStatus_ = new GroupStatusView;
    connect(retouchStatus_->button(), &QAbstractButton::clicked, this,
            [this] { model_.pressGroupButton(model_.retouchGroup()); });
    retouch_->setTrailing(retouchStatus_);
    connect(retouch_, &kit::ToolGroup::toggled, this, [this](bool open) {
        // The model is toggled only when its state differs from the group's, so it stays in step
        // without flipping twice when both already agree.
        if (open != model_.retouchOpen()) model_.toggleRetouch();
    });
    auto* retouchRows = new QWidget;
    auto* retouchColumn = new QVBoxLayout(retouchRows);
    retouchColumn->setContentsMargins(0, 0, 0, 0);
    retouchColumn->setSpacing(4);
    // Every row is made once; the beta ones show while "showBeta" is on, after the gate.
    for (const auto& r : ExtraOptionsModel::allRetouchRows())
        if (!r.beta) retouchColumn->addWidget(optionBlock(r));
    // The beta gate: not an option of any group.
    auto* gate = new CapsuleRow;
    gate->setObjectName("betaGate");
    {
        const OptionRow& g = ExtraOptionsModel::betaSwitchRow();
        auto* line = new QHBoxLayout(gate);
        line->setContentsMargins(14, 9, 14, 9);
        line->setSpacing(8);
        auto* symbol = new kit::SymbolView(QString::fromLatin1(g.symbol), 14, 22);
        symbol->setInk(kit::accentColor());
        line->addWidget(symbol);
        line->addWidget(kitText(QString::fromUtf8(g.title), kit::uiFont(14, QFont::Medium)));
        line->addWidget(new kit::HelpDot(QString::fromUtf8(g.help), 15));
        line->addStretch(1);
        line->addSpacing(8);
        auto* toggle = new OptionSwitch;
        toggle->setObjectName("showBeta");
        // clicked carries the checked state after the toggle, which becomes the model's showBeta.
        connect(toggle, &QAbstractButton::clicked, this, [this](bool on) { model_.setShowBeta(on); });
        betaSwitch_ = toggle;
        line->addWidget(toggle);
    }
    retouchColumn->addWidget(gate);
    for (const auto& r : ExtraOptionsModel::allRetouchRows())
        if (r.beta) retouchColumn->addWidget(optionBlock(r));
    retouch_->addTool(retouchRows);
    column->addWidget(retouch_);
    column->addStretch(1);

    // A stretch of 1 gives the option list all the spare height below the header and note.
    stack->addWidget(new kit::OptionsFrame(framed, list), 1);

    // From here on, each model change rebuilds every view's state through refresh.
    connect(&model_, &ExtraOptionsModel::changed, this, &ExtraOptionsPanel::refresh);
    // Also sets the model's disabled flag and the faded look, before the first refresh.
    setDisabled(disabled);
    refresh();
}

QWidget* ExtraOptionsPanel::optionBlock(const OptionRow& option) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new OptionRowView(option);
    const std::string key = option.key;
    // The key is captured by value; a click only toggles the model, and refresh redraws the row.
    connect(row, &QAbstractButton::clicked, this, [this, key] { model_.toggle(key); });
    column->addWidget(row);
    // A key used twice would leave only the later row and block in these maps.
    rows_[key] = row;
    blocks_[key] = block;
    const auto specs = ExtraOptionsModel::slidersOf(key);
    if (!specs.empty()) {
        auto* content = new QWidget;
        auto* sliders = new QVBoxLayout(content);
        sliders->setContentsMargins(34, 0, 8, 0);
        sliders->setSpacing(6);
        for (const SliderSpec& spec : specs) {
            // Starts at the model's current value with a step of 1; the range and base come from
            // the spec.
            auto* slider = new kit::SliderRow(QString::fromUtf8(spec.title), std::nullopt, model_.sliderValue(spec),
                                              spec.min, spec.max, 1, spec.base);
            slider->setObjectName(QString::fromLatin1(spec.key));
            connect(slider, &kit::SliderRow::valueEdited, this, [this, spec](double v) { model_.setSlider(spec, v); });
            sliders->addWidget(slider);
            // Sliders are stored in the order slidersOf returned, which refresh relies on to pair
            // them with specs by index.
            sliders_[key].push_back(slider);
        }
        column->addWidget(content);
        // Only keys that have sliders get a Reveal, so refresh finds no entry for the others.
        reveals_[key] = new kit::Reveal(content);  // a row's controls fade and slide in as it turns on
    }
    return block;
}

OptionRowView* ExtraOptionsPanel::row(const std::string& key) const {
    auto it = rows_.find(key);
    // Null for a key that has no row.
    return it == rows_.end() ? nullptr : it->second;
}

std::vector<kit::SliderRow*> ExtraOptionsPanel::sliders(const std::string& key) const {
    auto it = sliders_.find(key);
    // An empty list for a key without sliders.
    return it == sliders_.end() ? std::vector<kit::SliderRow*>{} : it->second;
}

void ExtraOptionsPanel::setDisabled(bool disabled) {
    model_.setDisabled(disabled);
    // Disabling the panel also disables every child control.
    setEnabled(!disabled);
    if (disabled) {
        auto* faint = new QGraphicsOpacityEffect(this);
        faint->setOpacity(0.5);
        // The opacity effect draws the whole panel at half strength while disabled.
        setGraphicsEffect(faint);
    } else {
        // Setting a null effect removes the current one, and Qt deletes it.
        setGraphicsEffect(nullptr);
    }
}

ExtraOptionsPanel::~ExtraOptionsPanel() {
    // The guide lies over the window, not inside the panel: it goes with the panel.
    delete guideHost_.data();
}

void ExtraOptionsPanel::syncGuide() {
    // The sheet is created only on the transition to shown, so repeated refreshes while it is open
    // do not stack sheets.
    if (model_.showGuide() && !guide_) {
        // Over the whole window, above whatever sheet holds the panel: the guide is read, not navigated.
        if (!guideHost_) {
            // Made once, on first use, and reused for later openings.
            guideHost_ = new kit::SheetHost(window());
            // Closing through the host goes through the model, so the next refresh dismisses the
            // sheet.
            connect(guideHost_, &kit::SheetHost::closeRequested, this, [this] { model_.setShowGuide(false); });
        }
        // Raised on each opening so the host lies above any sheet opened after it.
        guideHost_->raise();
        guide_ = new guide::GuideSheet({}, [this] { model_.setShowGuide(false); });
        guideHost_->present(guide_);
    } else if (!model_.showGuide() && guide_) {
        // Runs once when the model stops asking for the guide; guide_ is cleared so a later
        // request builds a new sheet.
        if (guideHost_) guideHost_->dismiss(guide_);
        guide_ = nullptr;
    }
}

void ExtraOptionsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The smart-retouch group opens each time the panel is shown, whatever the user left it as.
    model_.appeared();
    retouch_->setOpen(true);
}

void ExtraOptionsPanel::refresh() {
    // Called first, so the guide opens or closes before the other views update.
    syncGuide();
    firstStatus_->setStatus(model_.status(model_.firstGroup()));
    retouchStatus_->setStatus(model_.status(model_.retouchGroup()));
    const bool beta = model_.showBeta();
    betaSwitch_->setChecked(beta);
    for (const auto& [key, row] : rows_) {
        const bool on = model_.isOn(key);
        row->setOn(on);
        bool shown = true;
        // A row is hidden only when it is a beta retouch row and showBeta is off; all other rows
        // stay visible.
        for (const auto& r : ExtraOptionsModel::allRetouchRows())
            if (key == r.key && r.beta) shown = beta;
        blocks_[key]->setVisible(shown);
        // The slider area slides in or out with the row's on state.
        if (auto c = reveals_.find(key); c != reveals_.end()) c->second->setShown(on);
    }
    for (const auto& [key, list] : sliders_) {
        const auto specs = ExtraOptionsModel::slidersOf(key);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // specs[i] matches list[i] because both come from slidersOf(key) in the same order.
            const double value = model_.sliderValue(specs[i]);
            list[i]->setValue(value);
            list[i]->setLabel(ExtraOptionsModel::sliderText(value, specs[i]));
        }
    }
    // The crop section reads its own part of the model last.
    crop_->refresh();
}

}  // namespace orvane::options
