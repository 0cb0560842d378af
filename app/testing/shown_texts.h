#pragma once
// Test support: every text a window shows. Each visible widget is painted onto a device that keeps the
// text of each run of glyphs drawn (what a screenshot would show, custom-painted widgets included), and
// adds the texts it holds for the user: a label's, a button's, a field's placeholder, its tooltip and its
// kit tip.
#include <QAbstractButton>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextItem>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/kit/help_dot.h"
#include "app/kit/localization.h"
#include "app/kit/text.h"
#include "app/kit/tooltips.h"

namespace orvane::testing {

struct ShownText {
    QString text;
    QString where;  // the widget's class and object name
};

namespace detail {

// A paint engine that draws nothing and keeps the text of every text item it is given.
class TextRecordingEngine final : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        if (!item.text().trimmed().isEmpty()) texts.push_back(item.text());
    }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

class TextRecordingDevice final : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    QStringList texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmWidthMM: return size_.width() * 254 / 960;
            case PdmHeightMM: return size_.height() * 254 / 960;
            case PdmNumColors: return 0x7fffffff;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    mutable TextRecordingEngine engine_;
};

inline QString describe(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
}

inline QString plain(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

}  // namespace detail

// The texts `window` shows now: each visible widget (the window included) painted alone, its own
// paint without its children and without a graphics effect (which would paint it into a picture
// first), then the texts it holds. Blank texts are left out.
inline std::vector<ShownText> shownTexts(QWidget* window) {
    std::vector<ShownText> out;
    auto add = [&out](const QString& text, const QWidget* w, const char* what) {
        const QString shown = detail::plain(text).trimmed();
        if (!shown.isEmpty()) out.push_back({shown, detail::describe(w) + QLatin1Char(' ') + QLatin1String(what)});
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w != window && !w->isVisibleTo(window)) continue;
        if (!w->size().isEmpty()) {
            detail::TextRecordingDevice device(w->size());
            QGraphicsEffect* effect = w->graphicsEffect();
            const bool effectOn = effect && effect->isEnabled();
            if (effectOn) effect->setEnabled(false);
            w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
            if (effectOn) effect->setEnabled(true);
            for (const QString& t : device.texts()) add(t, w, "painted");
        }
        add(w->toolTip(), w, "tooltip");
        if (const kit::QuickTip* tip = kit::QuickTip::on(w)) add(tip->shownText(), w, "kit tip");
        if (auto* label = qobject_cast<QLabel*>(w)) add(label->text(), w, "text");
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text(), w, "text");
        if (auto* field = qobject_cast<QLineEdit*>(w)) add(field->placeholderText(), w, "placeholder");
        if (auto* editor = qobject_cast<QPlainTextEdit*>(w)) add(editor->placeholderText(), w, "placeholder");
        if (auto* label = qobject_cast<kit::KitLabel*>(w)) add(label->shownText(), w, "text");
        if (auto* dot = qobject_cast<kit::HelpDot*>(w)) add(kit::localized(dot->text()), w, "help");
    }
    return out;
}

// Whether `text` holds a letter only Romanian writes: ă â î ș ț in either case, cedilla forms included.
inline bool hasRomanianLetters(const QString& text) {
    static const QString letters = QString::fromUtf8("ăâîșțşţĂÂÎȘȚŞŢ");
    for (QChar c : text)
        if (letters.contains(c)) return true;
    return false;
}

}  // namespace orvane::testing
