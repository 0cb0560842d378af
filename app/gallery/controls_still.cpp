/*
 * Renders a still picture of the application's controls in the light or dark look. It first points
 * defaults and kit settings at a fresh store, forces the appearance, turns animations off, and
 * installs the font and style, all before any widget is built. An off-screen backdrop holding a
 * text field with a selection and a scrolled text area is grabbed as the canvas. The alert, the
 * menu and the tooltip are each separate top-level windows, so each is shown off screen and
 * grabbed on its own. The grabs are then painted onto the canvas with a drawn shadow and a
 * caption.
 */
#include "app/gallery/controls_still.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

#include "app/kit/app_backdrop.h"
#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/centered_alert.h"
#include "app/kit/fonts.h"
#include "app/kit/kit_settings.h"
#include "app/kit/motion.h"
#include "app/kit/palette.h"
#include "core/base/defaults.h"

namespace orvane::gallery {

using namespace orvane::kit;

namespace {

// Canvas size in logical pixels; the hard-coded captions and placements below, with x up to 900
// and y up to 330, are laid out to fit inside it.
constexpr QSize stillSize{1180, 560};

// A top-level window as it shows: laid out, polished and painted, then grabbed.
QImage shot(QWidget* window) {
    // With this attribute, show() still runs layout and polish, but nothing appears on the
    // display.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    // Lets the pending layout, polish and paint events run, so the grab catches the finished
    // window rather than an unlaid-out one.
    QApplication::processEvents();
    QImage image = window->grab().toImage();
    window->hide();
    return image;
}

// A window's soft shadow and its picture, at `at` on the canvas.
void place(QPainter& p, const QImage& window, QPoint at, double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Six black rounded rectangles at alpha 10 stack into a soft shadow that is darkest where they
    // all overlap. For i = 6 the offsets are (-6, -3, 6, 9), so the shadow reaches 3 px above the
    // window and 9 px below it, which makes it fall downward.
    for (int i = 6; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        // The image size divided by its device pixel ratio gives the logical size that drawImage
        // paints, so the shadow lines up with the picture on high-density screens.
        p.drawRoundedRect(QRectF(at, window.size() / window.devicePixelRatio()).adjusted(-i, -i + 3, i, i + 3),
                          radius + i, radius + i);
    }
    p.drawImage(at, window);
    p.restore();
}

// Draws a section caption in upper case, using the muted colour of the chosen look; `at` is the
// baseline point of the text.
void caption(QPainter& p, QPoint at, const QString& text, bool dark) {
    p.setPen(mutedColor.resolve(dark));
    p.setFont(uiFont(11, QFont::DemiBold));
    p.drawText(at, text.toUpper());
}

}  // namespace

QImage renderApplicationControls(bool dark) {
    auto store = std::make_shared<FileDefaults>();
    setUserDefaults(store);
    KitSettings::instance().rebind(store);
    Appearance::instance().setOverride(dark);
    // With animations off, every grab shows settled end states rather than frames from the middle
    // of a transition.
    setAnimationsEnabled(false);
    installUiFont();
    installApplicationStyle();

    // The window behind: the backdrop with a text field holding a selection and a scrolled text area.
    AppBackdrop root;
    root.setAttribute(Qt::WA_DontShowOnScreen);
    root.resize(stillSize);
    auto* field = new QLineEdit(QString::fromUtf8("Nuntă Ana și Mihai, Sibiu"), &root);
    field->setGeometry(40, 70, 300, 30);
    auto* area = new QPlainTextEdit(&root);
    QString lines;
    for (int i = 1; i <= 40; ++i) lines += QString::fromUtf8("IMG_%1.CR3 — expunere +0,35, 5400 K\n").arg(1000 + i);
    area->setPlainText(lines);
    area->setGeometry(40, 170, 300, 200);
    // A plain text edit counts its vertical scroll bar in lines, so the value 12 puts the 13th
    // line, IMG_1013, at the top of the 40.
    area->verticalScrollBar()->setValue(12);
    root.show();
    // Activation and focus make the field draw as focused, with its selection in the active
    // highlight.
    root.activateWindow();
    field->setFocus();
    // Selects from character 6 for 12 characters.
    field->setSelection(6, 12);  // "Ana și Mihai"
    QApplication::processEvents();
    root.renderNow();
    // Converts to RGB32, dropping alpha, so the canvas is an opaque image to paint the popups
    // onto.
    QImage canvas = root.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The popups, each a window of its own.
    CenteredAlert alert(QString::fromUtf8("Închid Lightroom?"),
                        QString::fromUtf8("Pentru a scrie în catalog, Lightroom trebuie să fie închis. Se închide "
                                          "acum și se redeschide singur la final; din catalog se face înainte o "
                                          "copie de siguranță."));
    alert.addCancelChoice(QString::fromUtf8("Anulează"));
    alert.addChoice(QString::fromUtf8("Închide și scrie"));
    const QImage alertShot = shot(&alert);

    QMenu menu;
    menu.addAction(QString::fromUtf8("Deschide proiectul"));
    QAction* active = menu.addAction(QString::fromUtf8("Redenumește…"));
    menu.addAction(QString::fromUtf8("Arată în dosar"));
    menu.addSeparator();
    menu.addAction(QString::fromUtf8("Șterge"))->setEnabled(false);
    // Setting an active action makes one row show its hover highlight in the grab.
    menu.setActiveAction(active);
    const QImage menuShot = shot(&menu);

    // QToolTip exposes no widget. Its label is therefore found among the top-level widgets by
    // class name and visibility. If none is found, tipShot stays null and the tooltip is not
    // placed on the canvas.
    QToolTip::showText(QPoint(0, 0), QString::fromUtf8("Închide"));
    QApplication::processEvents();
    QImage tipShot;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) tipShot = w->grab().toImage();
    QToolTip::hideText();

    QPainter p(&canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    caption(p, {40, 56}, QString::fromUtf8("Câmp de text cu selecție"), dark);
    caption(p, {40, 156}, QString::fromUtf8("Text derulat"), dark);
    caption(p, {400, 56}, QString::fromUtf8("Alertă"), dark);
    place(p, alertShot, {400, 70}, 0);
    caption(p, {900, 56}, QString::fromUtf8("Meniu"), dark);
    place(p, menuShot, {900, 70}, 0);
    caption(p, {900, 316}, QString::fromUtf8("Indiciu"), dark);
    if (!tipShot.isNull()) place(p, tipShot, {900, 330}, 0);
    // The painter is ended before the canvas is returned, so every drawing call is flushed into
    // the image.
    p.end();
    return canvas;
}

}  // namespace orvane::gallery
