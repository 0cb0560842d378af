#include "app/kit/localization.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include "app/testing/interface_language.h"
#include "app/testing/shown_texts.h"
#include "core/base/error_text.h"
#include "core/base/ui_text.h"
#include "core/base/iso_date.h"

namespace orvane::kit {
namespace {

using orvane::testing::InterfaceLanguageScope;

QString u(const char* text) { return QString::fromUtf8(text); }

TEST(Localization, theRomanianInterfaceShowsTheTextsAsWrittenAndQtsOwnInRomanian) {
    EXPECT_EQ(interfaceLanguage(), InterfaceLanguage::romanian);
    EXPECT_EQ(localized("Închide"), u("Închide"));
    EXPECT_EQ(localizedCount("%lld fotografii", 1), u("1 fotografii"));
    EXPECT_EQ(QLocale().language(), QLocale::Romanian);
    EXPECT_EQ(abbreviatedDateText(*IsoDate::parse("2026-03-04T12:00:00Z")), u("4 mar. 2026"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), u("Caută în:"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u("Anulează"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), u("&Lipește"));
}

TEST(Localization, theEnglishInterfaceTranslatesTextsCountsDatesAndNothingOfQts) {
    const InterfaceLanguageScope english(InterfaceLanguage::english);
    EXPECT_TRUE(englishInterface());
    EXPECT_EQ(localized("Închide"), "Close");
    EXPECT_EQ(localized(u("Închide")), "Close");
    EXPECT_EQ(localized("Un text pe care fișierul nu îl are"), u("Un text pe care fișierul nu îl are"));
    EXPECT_EQ(localizedCount("%lld fotografii", 1), "1 photo");
    EXPECT_EQ(localizedCount("%lld fotografii", 12), "12 photos");
    EXPECT_EQ(localizedCount("%lld/%lld", {3, 40}), "3/40");
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(abbreviatedDateText(*IsoDate::parse("2026-03-04T12:00:00Z")), "Mar 4, 2026");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST(Localization, aComposedMessageShowsItsKnownPartsInEnglish) {
    const InterfaceLanguageScope english(InterfaceLanguage::english);
    struct Case {
        const char* name;
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"a whole sentence", "Fișierul RAW este incomplet sau deteriorat.", "The RAW file is incomplete or damaged."},
        {"a lead that keeps its colon, then a sentence", "Catalogul nu se poate scrie: Eroare necunoscută.",
         "The catalog cannot be written: Unknown error."},
        {"a lead, then a path", "Fișierul nu poate fi folosit: /home/ana/Nuntă.zip",
         "The file cannot be used: /home/ana/Nuntă.zip"},
        {"a lead known without its colon", "Eroare: fără erori.", "Error: no errors."},
        {"a lead, then a cause", "Catalogul nu se poate scrie: fișierul este folosit de alt program.",
         "The catalog cannot be written: the file is in use by another program."},
        {"leads one inside another, then a cause",
         "Actualizarea nu a fost instalată: Programul de actualizare nu poate porni: nu ai permisiunea necesară.",
         "The update was not installed: The update program cannot start: you do not have the permission needed."},
        {"a phrase with its full stop", "fără erori.", "no errors."},
        {"a phrase raised at its first letter", "Fără erori.", "No errors."},
        {"a foreign text", "database disk image is malformed", "database disk image is malformed"},
        {"an unknown lead", "Ceva: Eroare necunoscută.", "Ceva: Eroare necunoscută."},
        {"nothing", "", ""},
        {"a full stop alone", ".", "."},
    };
    for (const Case& c : cases) EXPECT_EQ(localizedMessage(u(c.message)), u(c.shown)) << c.name;
}

// Every cause of a system failure reads in English, alone and after a lead.
TEST(Localization, everyFailureCauseReadsInEnglish) {
    const InterfaceLanguageScope english(InterfaceLanguage::english);
    for (int i = 0; i <= static_cast<int>(FailureCause::other); ++i) {
        const auto cause = static_cast<FailureCause>(i);
        for (const std::string& message :
             {causeSentence(cause), withCause(ORVANE_TEXT("Catalogul nu se poate citi"), cause)}) {
            const QString shown = localizedMessage(QString::fromStdString(message));
            EXPECT_FALSE(orvane::testing::hasRomanianLetters(shown) || shown == QString::fromStdString(message))
                << message << " shows as " << shown.toStdString();
        }
    }
}

TEST(Localization, theRomanianInterfaceLeavesMessagesAsTheyCame) {
    EXPECT_EQ(localizedMessage(u("Catalogul nu se poate scrie: Eroare necunoscută.")),
              u("Catalogul nu se poate scrie: Eroare necunoscută."));
}

TEST(Localization, onlyEnSelectsEnglish) {
    EXPECT_EQ(interfaceLanguageFor(std::string("en")), InterfaceLanguage::english);
    for (const auto& code : {std::optional<std::string>("ro"), std::optional<std::string>("EN"),
                             std::optional<std::string>("fr"), std::optional<std::string>()})
        EXPECT_EQ(interfaceLanguageFor(code), InterfaceLanguage::romanian) << code.value_or("<none>");
}

}  // namespace
}  // namespace orvane::kit
