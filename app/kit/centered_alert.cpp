#include "app/kit/centered_alert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "app/kit/fonts.h"

namespace orvane::kit {

QPoint centeredAlertOrigin(const QRect& reference, const QSize& alert, const QRect& available) {
    const double x = reference.x() + railBandWidth + (reference.width() - railBandWidth - alert.width()) / 2.0;
    const double y = reference.y() + reference.height() / 2.0 - alert.height() / 2.0 - 0.08 * reference.height();
    int ox = int(std::lround(x));
    int oy = int(std::lround(y));
    if (!available.isEmpty()) {
        // Right and bottom first, so an alert larger than the area keeps its top-left corner visible.
        ox = std::max(std::min(ox, available.x() + available.width() - alert.width()), available.x());
        oy = std::max(std::min(oy, available.y() + available.height() - alert.height()), available.y());
    }
    return {ox, oy};
}

namespace {
bool canBeReference(const QWidget* w) {
    if (!w->isWindow() || !w->isVisible() || w->isMinimized()) return false;
    // Alerts and other dialogs are Qt::Dialog: only an ordinary window can hold an alert.
    return w->windowType() == Qt::Window;
}
}  // namespace

QWidget* alertReferenceWindow() {
    if (QWidget* active = QApplication::activeWindow(); active && canBeReference(active)) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (canBeReference(w)) return w;
    return nullptr;
}

void makeTextSelectable(QWidget* root) {
    if (!root) return;
    if (auto* label = qobject_cast<QLabel*>(root))
        label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    for (QObject* child : root->children())
        if (auto* w = qobject_cast<QWidget*>(child)) makeTextSelectable(w);
}

namespace {
constexpr int alertMargin = 20;
}  // namespace

QFont alertTitleFont() { return uiFont(bodyFontSize + 1, QFont::Bold); }
QFont alertMessageFont() { return uiFont(bodyFontSize); }

int alertTextWidth(const QFont& titleFont, const QString& title, const QFont& messageFont, const QString& message) {
    double widest = 0;
    const auto measure = [&](const QFont& font, const QString& text) {
        const QFontMetricsF metrics(font);
        for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    };
    measure(titleFont, title);
    measure(messageFont, message);
    return std::clamp(int(std::ceil(widest)) + 2, alertMinTextWidth, alertMaxTextWidth);
}

CenteredAlert::CenteredAlert(const QString& message, const QString& informative, QWidget* parent)
    : QMessageBox(parent) {
    setText(message);
    setInformativeText(informative);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextFormat(Qt::PlainText);
}

void CenteredAlert::fitToText() {
    auto* title = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* message = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    QLayout* box = layout();
    if (!box) return;
    // Without an icon the box keeps an empty indent column: the text starts at the margin instead.
    if (auto* grid = qobject_cast<QGridLayout*>(box); grid && icon() == NoIcon) {
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            if (QSpacerItem* indent = grid->itemAt(i)->spacerItem(); indent && column == 0)
                indent->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        grid->setHorizontalSpacing(0);
    }
    box->setContentsMargins(alertMargin, alertMargin, alertMargin, alertMargin - 4);
    if (title) title->setFont(alertTitleFont());
    if (message) message->setFont(alertMessageFont());
    textWidth_ = alertTextWidth(alertTitleFont(), text(), alertMessageFont(), informativeText());
    for (QLabel* label : {title, message}) {
        if (!label) continue;
        label->setWordWrap(true);
        label->setFixedWidth(textWidth_);
    }
    box->invalidate();
    box->activate();
    const int width = box->totalMinimumSize().width();
    const int height = box->hasHeightForWidth() ? box->totalHeightForWidth(width) : box->totalMinimumSize().height();
    setFixedSize(width, std::max(height, box->totalMinimumSize().height()));
}

QAbstractButton* CenteredAlert::addChoice(const QString& text) {
    // Roles only order the buttons on screen; the answer comes from the order of addition.
    QAbstractButton* button = addButton(text, choices_.isEmpty() ? AcceptRole : ActionRole);
    // Return takes the first button, never an action like copying. Escape is left to decline().
    if (choices_.isEmpty()) setDefaultButton(qobject_cast<QPushButton*>(button));
    choices_.append(button);
    return button;
}

void CenteredAlert::setAccessory(QWidget* widget) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* buttons = findChild<QDialogButtonBox*>();
    auto* title = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const int buttonsAt = grid && buttons ? grid->indexOf(buttons) : -1;
    const int titleAt = grid && title ? grid->indexOf(title) : -1;
    if (buttonsAt < 0 || titleAt < 0) {
        if (layout()) layout()->addWidget(widget);
    } else {
        int row = 0, column = 0, rows = 0, columns = 0, titleRow = 0, textColumn = 0;
        grid->getItemPosition(buttonsAt, &row, &column, &rows, &columns);
        grid->getItemPosition(titleAt, &titleRow, &textColumn, &rows, &columns);
        grid->removeWidget(buttons);
        // The buttons move one row down; the widget takes their row, in the texts' column.
        grid->addWidget(widget, row, textColumn, 1, 1, Qt::AlignLeft);
        grid->addWidget(buttons, row + 1, 0, 1, grid->columnCount());
    }
    accessory_ = widget;
}

QAbstractButton* CenteredAlert::addCancelChoice(const QString& text) {
    cancel_ = addChoice(text);
    return cancel_;
}

void CenteredAlert::decline() {
    if (cancel_) {
        cancel_->click();
        return;
    }
    // No button stands for "no": the alert ends with no choice (clickedButton() stays null).
    reject();
}

void CenteredAlert::keyPressEvent(QKeyEvent* event) {
    // QMessageBox would press the button it guesses to be the escape one, or the only one.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        decline();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void CenteredAlert::closeEvent(QCloseEvent* event) {
    // The window manager's close button means what Escape means. QMessageBox would refuse the close
    // without an escape button, or press the button it guessed.
    if (isVisible() && !clickedButton()) decline();
    event->accept();
}

int CenteredAlert::answerOf(const QAbstractButton* button) const {
    const qsizetype i = choices_.indexOf(const_cast<QAbstractButton*>(button));
    return i < 0 ? -1 : firstButton + int(i);
}

int CenteredAlert::runCentered() {
    if (layout()) layout()->activate();
    adjustSize();
    fitToText();
    makeTextSelectable(this);
    reference_ = alertReferenceWindow();
    place();
    // Typing goes into the accessory; the default button took the focus when it was made default.
    if (accessory_) accessory_->setFocus();
    exec();
    return answerOf(clickedButton());
}

void CenteredAlert::place() {
    if (!reference_) return;  // where the system puts it
    QScreen* screen = reference_->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    move(centeredAlertOrigin(reference_->frameGeometry(), frameGeometry().size(), available));
}

void CenteredAlert::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    // The box settles its own size as it shows; the kit's fonts and width replace it, then it is placed
    // with that size.
    fitToText();
    place();
}

}  // namespace orvane::kit
