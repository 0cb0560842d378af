#include "app/kit/localization.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTranslator>

#include <algorithm>
#include <climits>
#include <memory>

namespace orvane::kit {

namespace {
InterfaceLanguage current = InterfaceLanguage::romanian;
QTranslator* installedTranslator = nullptr;

int pluralChoice(long long n) { return int(std::clamp<long long>(n, INT_MIN + 1, INT_MAX)); }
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
    if (message.isEmpty()) return message;
    if (const QString whole = localized(message); whole != message) return whole;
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
