#include "app/kit/localization.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/ui_text.h"

namespace orvane::kit {

namespace {
InterfaceLanguage current = InterfaceLanguage::romanian;
QTranslator* installedTranslator = nullptr;

int pluralChoice(long long n) { return int(std::clamp<long long>(n, INT_MIN + 1, INT_MAX)); }

// A text of the core with details (%1 … %9): the words between them, and which detail stands after
// each piece but the last.
struct Template {
    QByteArray id;
    QStringList pieces;
    std::vector<int> details;  // 0-based
    qsizetype wordsLength = 0;
};

std::optional<Template> templateOf(const QString& text) {
    Template t;
    QString piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] >= QLatin1Char('1') &&
            text[i + 1] <= QLatin1Char('9')) {
            t.pieces << piece;
            t.wordsLength += piece.size();
            piece.clear();
            t.details.push_back(text[i + 1].unicode() - '1');
            ++i;
        } else {
            piece += text[i];
        }
    }
    if (t.details.empty()) return std::nullopt;
    t.pieces << piece;
    t.wordsLength += piece.size();
    t.id = text.toUtf8();
    return t;
}

// The core's templates, read once from the list of its marked texts the build bundles
// (translations.cmake), most words first: the first one a message fits is the most specific.
const std::vector<Template>& coreTemplates() {
    static const std::vector<Template> templates = [] {
        std::vector<Template> out;
        QFile file(QStringLiteral(":/i18n/core_texts.ts"));
        if (!file.open(QIODevice::ReadOnly)) return out;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("message")) continue;
            if (auto t = templateOf(xml.attributes().value(QLatin1String("id")).toString())) out.push_back(*t);
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const Template& a, const Template& b) { return a.wordsLength > b.wordsLength; });
        return out;
    }();
    return templates;
}

// The details `message` holds when it is made from `t`, each the shortest that lets the rest fit.
std::optional<QStringList> detailsIn(const QString& message, const Template& t) {
    const QString& first = t.pieces.front();
    const QString& last = t.pieces.back();
    if (message.size() < first.size() + last.size() || !message.startsWith(first) || !message.endsWith(last))
        return std::nullopt;
    const qsizetype end = message.size() - last.size();
    QStringList found;
    qsizetype at = first.size();
    for (qsizetype k = 1; k + 1 < t.pieces.size(); ++k) {
        const qsizetype next = message.indexOf(t.pieces[k], at);
        if (next < 0 || next + t.pieces[k].size() > end) return std::nullopt;
        found << message.mid(at, next - at);
        at = next + t.pieces[k].size();
    }
    found << message.mid(at, end - at);
    return found;
}

// `message` in the interface's language when a template of the core fits it: the template translated,
// with every detail put back, itself taken as a message (a detail may be a nested message or a cause;
// a name or a path is no text of the translation file and stays as it came).
std::optional<QString> filledTemplate(const QString& message) {
    for (const Template& t : coreTemplates()) {
        const std::optional<QStringList> details = detailsIn(message, t);
        if (!details) continue;
        std::vector<std::string> shown(9);
        for (std::size_t k = 0; k < t.details.size(); ++k)
            shown[std::size_t(t.details[k])] = localizedMessage(details->at(qsizetype(k))).toStdString();
        const std::vector<std::string_view> views(shown.begin(), shown.end());
        return QString::fromStdString(fillText(qtTrId(t.id.constData()).toStdString(), views));
    }
    return std::nullopt;
}
}  // namespace

InterfaceLanguage interfaceLanguageFor(const std::optional<std::string>& code) {
    return code == std::optional<std::string>("en") ? InterfaceLanguage::english : InterfaceLanguage::romanian;
}

void installInterfaceLanguage(InterfaceLanguage language) {
    current = language;
    QLocale::setDefault(interfaceLocale());
    if (installedTranslator) {
        QCoreApplication::removeTranslator(installedTranslator);
        delete installedTranslator;
        installedTranslator = nullptr;
    }
    // Built from app/translations and bundled into the kit.
    auto translator = std::make_unique<QTranslator>();
    const QString file = language == InterfaceLanguage::english ? QStringLiteral(":/i18n/vendrel_en.qm")
                                                                : QStringLiteral(":/i18n/vendrel_ro.qm");
    if (translator->load(file) && QCoreApplication::installTranslator(translator.get()))
        installedTranslator = translator.release();
}

InterfaceLanguage interfaceLanguage() { return current; }

bool englishInterface() { return current == InterfaceLanguage::english; }

QLocale interfaceLocale() {
    return englishInterface() ? QLocale(QLocale::English, QLocale::UnitedStates)
                              : QLocale(QLocale::Romanian, QLocale::Romania);
}

QString localized(const QString& romanian) { return qtTrId(romanian.toUtf8().constData()); }

QString localized(const char* romanianUtf8) { return qtTrId(romanianUtf8); }

QString localizedMessage(const QString& message) {
    // The core and the model compose their messages in Romanian.
    if (message.isEmpty() || !englishInterface()) return message;
    if (const QString whole = localized(message); whole != message) return whole;
    if (std::optional<QString> filled = filledTemplate(message)) return *filled;
    if (const qsizetype colon = message.indexOf(QLatin1String(": ")); colon > 0) {
        const QString leadWithColon = message.left(colon + 2);
        const QString lead = message.left(colon);
        QString shownLead = localized(leadWithColon);
        if (shownLead == leadWithColon) {
            const QString bare = localized(lead);
            shownLead = bare != lead ? bare + QLatin1String(": ") : QString();
        }
        if (!shownLead.isEmpty()) return shownLead + localizedMessage(message.mid(colon + 2));
    }
    if (message.size() > 1 && message.endsWith(QLatin1Char('.'))) {
        const QString phrase = message.chopped(1);
        if (const QString shown = localized(phrase); shown != phrase) return shown + QLatin1Char('.');
        QString lowered = phrase;
        lowered[0] = lowered[0].toLower();
        if (QString shown = localized(lowered); shown != lowered && !shown.isEmpty()) {
            shown[0] = shown[0].toUpper();
            return shown + QLatin1Char('.');
        }
    }
    return message;
}

QString localizedCount(const char* key, long long n) { return localizedCount(key, {n}); }

QString localizedCount(const char* key, std::initializer_list<long long> numbers) {
    QString text = numbers.size() > 0 ? qtTrId(key, pluralChoice(*numbers.begin())) : qtTrId(key);
    qsizetype from = 0;
    for (long long n : numbers) {
        const qsizetype at = text.indexOf(QLatin1String("%lld"), from);
        if (at < 0) break;
        const QString digits = QString::number(n);
        text.replace(at, 4, digits);
        from = at + digits.size();
    }
    return text;
}

QString abbreviatedDateText(Date date) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();  // the local calendar day
    return interfaceLocale().toString(
        day, englishInterface() ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy"));
}

}  // namespace orvane::kit
