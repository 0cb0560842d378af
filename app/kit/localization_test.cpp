/*
 * Tests the interface-language layer in both languages: plain lookups, plural counts,
 * locale-driven dates, Qt's own dialog texts, and the fallbacks localizedMessage takes for
 * composed messages. English cases run inside an InterfaceLanguageScope, while the other tests
 * expect Romanian at their start. composedMessages produces real messages by calling the core code
 * that throws or formats them, so a change to a core template shows up here as a mismatch with the
 * expected English. The template test walks the bundled list of core texts and checks that each
 * template, filled with plain details, maps to its own translation.
 */
#include "app/kit/localization.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "app/testing/interface_language.h"
#include "app/testing/shown_texts.h"
#include "core/base/error_text.h"
#include "core/base/iso_date.h"
#include "core/base/strict_json.h"
#include "core/base/ui_text.h"
#include "core/catalog/corrections.h"
#include "core/photo/as_shot_wb.h"
#include "core/style/compiled_model.h"
#include "core/update/update_safety.h"
#include "core/update/update_staging.h"
#include "core/xmp/develop_preset.h"
#include "core/xmp/exporter.h"
#include "core/xmp/xmp_merge.h"
#include "testing/temp_dir.h"

namespace orvane::kit {
namespace {

using orvane::testing::InterfaceLanguageScope;

// Decodes UTF-8 literals so Romanian diacritics compare as characters rather than bytes.
QString u(const char* text) { return QString::fromUtf8(text); }

// Runs without a scope, so it expects the language to be Romanian at this point; Qt's dialog texts
// are expected in Romanian because the Romanian translation file carries them.
TEST(Localization, theRomanianInterfaceShowsTheTextsAsWrittenAndQtsOwnInRomanian) {
    EXPECT_EQ(interfaceLanguage(), InterfaceLanguage::romanian);
    EXPECT_EQ(localized("Închide"), u("Închide"));
    // The Romanian text is its own id, so only the number is put in; the noun keeps the written
    // plural even for 1.
    EXPECT_EQ(localizedCount("%lld fotografii", 1), u("1 fotografii"));
    EXPECT_EQ(QLocale().language(), QLocale::Romanian);
    // Noon UTC keeps the local calendar day on the 4th for offsets under twelve hours either way.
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
    // A text the translation file lacks comes back unchanged, not empty.
    EXPECT_EQ(localized("Un text pe care fișierul nu îl are"), u("Un text pe care fișierul nu îl are"));
    // The English translation picks its form by the number: 1 gives the singular, 12 the plural.
    EXPECT_EQ(localizedCount("%lld fotografii", 1), "1 photo");
    EXPECT_EQ(localizedCount("%lld fotografii", 12), "12 photos");
    // The two %lld markers are filled in order, 3 then 40; the first number also picks the plural
    // form.
    EXPECT_EQ(localizedCount("%lld/%lld", {3, 40}), "3/40");
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(abbreviatedDateText(*IsoDate::parse("2026-03-04T12:00:00Z")), "Mar 4, 2026");
    // No English translation is installed for Qt's own texts, so they stay as Qt wrote them.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST(Localization, aComposedMessageShowsItsKnownPartsInEnglish) {
    const InterfaceLanguageScope english(InterfaceLanguage::english);
    struct Case {
        const char* name;
        const char* message;
        const char* shown;
    };
    // Each name tells which step of localizedMessage the message reaches: the whole lookup, a lead
    // with or without its colon, recursion on the rest, a phrase with its full stop, or one raised
    // at its first letter; a foreign text, an unknown lead, an empty message and a lone full stop
    // must come back untouched.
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
    // The case name is streamed so a failure says which fallback broke.
    for (const Case& c : cases) EXPECT_EQ(localizedMessage(u(c.message)), u(c.shown)) << c.name;
}

// Every cause of a system failure reads in English, alone and after a lead.
TEST(Localization, everyFailureCauseReadsInEnglish) {
    const InterfaceLanguageScope english(InterfaceLanguage::english);
    // Covers every enumerator whose value lies from 0 through other.
    for (int i = 0; i <= static_cast<int>(FailureCause::other); ++i) {
        const auto cause = static_cast<FailureCause>(i);
        for (const std::string& message :
             {causeSentence(cause), withCause(ORVANE_TEXT("Catalogul nu se poate citi"), cause)}) {
            const QString shown = localizedMessage(QString::fromStdString(message));
            // Passes only when the shown text both changed and has no Romanian letters left; an
            // untranslated cause fails on either count.
            EXPECT_FALSE(orvane::testing::hasRomanianLetters(shown) || shown == QString::fromStdString(message))
                << message << " shows as " << shown.toStdString();
        }
    }
}

// The message `compose` throws, as its what().
template <class F>
std::string thrownBy(F compose) {
    try {
        compose();
    } catch (const std::exception& e) {
        return e.what();
    }
    // A call that returns normally is recorded as a failure and yields an empty message, which
    // then also mismatches its expected English.
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

struct Composed {
    const char* name;
    std::string message;  // as the core composes it, in Romanian
    const char* shown;    // in the English interface
};

// Messages the core composes around details (names, keys, numbers, messages nested in them), each made
// by the code that makes it for the user.
std::vector<Composed> composedMessages() {
    // A preset that parses, so the failure below comes from merging it into an XMP without
    // x:xmpmeta, wrapped by ExportError::failed into three nested messages.
    const std::string preset =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\" crs:Exposure2012=\"+0.50\"/>"
        "</rdf:RDF></x:xmpmeta>";
    // A temporary folder whose path is given to CompiledModel::load below, which yields the
    // missing-folder message.
    const orvane::testing::TempDir models;
    // An empty string here means the merge did not throw, which makes its case fail.
    const std::string mergeFailure = [&] {
        try {
            (void)DevelopPreset::parse(preset, "Nuntă.xmp").merged("<a/>", 0, 5000, std::nullopt, {}, {}, nullptr, {});
        } catch (...) {
            return std::string(ExportError::failed("IMG_3.dng", std::current_exception()).what());
        }
        return std::string();
    }();
    // 3 of 20 photos changed, with a mean exposure of 0.25 and a mean temperature of 149.5, which
    // the English shows rounded to 150 K.
    CorrectionSummary corrected;
    corrected.photos = 20;
    corrected.changed = 3;
    corrected.meanExposure = 0.25;
    corrected.meanTemperature = 149.5;
    // Only the photo count is set, so the text takes the no-corrections form, which has a colon of
    // its own.
    CorrectionSummary noneCorrected;
    noneCorrected.photos = 20;
    // The two Tint cases share their beginning; the longer template has more words of its own and
    // is tried first, so each message must match only its own template; the last case checks that
    // a name containing words of an application text stays as it came.
    return {
        {"a file that is no XML, named with words of another text",
         thrownBy([] { (void)DevelopPreset::parse("<a><b></a>", "/Poze/Nuntă din Sibiu.xmp"); }),
         "The file “Nuntă din Sibiu.xmp” is not valid XML (Start-end tags mismatch (byte 8))."},
        {"a nested message led by a known lead",
         thrownBy([] { (void)DevelopPreset::parse("<a>&nbsp;</a>", "Preset.xmp"); }),
         "The file “Preset.xmp” is not valid XML (reference to an unknown entity: &nbsp)."},
        {"a file without settings", thrownBy([] { (void)DevelopPreset::parse("<a/>", "Preset.xmp"); }),
         "The file “Preset.xmp” cannot be read because it is not in the right format."},
        {"a feed key that is no text",
         thrownBy([] { (void)UpdateStaging::decodeFeed(R"({"version": 3, "url": "https://example.com/a.zip"})"); }),
         "The key “version” of the update document is not a text."},
        {"a feed key that is missing", thrownBy([] { (void)UpdateStaging::decodeFeed(R"({"version": "1.4"})"); }),
         "The update document has no key “url”."},
        {"a version staged", UpdateStaging::stagedText("1.4", "88"), "Version 1.4 (88) is ready to install."},
        {"a version not newer", UpdateStaging::notNewerText("1.0", "5"),
         "Version 1.0 (5) is not newer than the installed one."},
        {"numbers of photos", corrected.text(), "You corrected 3 of 20 photos (on average 0.25 EV and 150 K)."},
        {"a count after a colon of its own", noneCorrected.text(), "You corrected no photo: the AI got all 20 right."},
        {"the shorter of two templates that start alike", NoTintError("IMG_2.dng").what(),
         "The camera's Tint cannot be computed for IMG_2.dng."},
        {"the longer of two templates that start alike", ExportError::noTint("IMG_2.dng").what(),
         "The camera's Tint cannot be computed for IMG_2.dng; the export stopped."},
        {"three messages one inside another", mergeFailure,
         "The export stopped at IMG_3.dng: The existing XMP cannot be merged (x:xmpmeta is missing); nothing was "
         "written."},
        {"a record of the wrong kind, at its root",
         thrownBy([] { (void)json::decode<std::vector<std::int64_t>>(Json::object()); }),
         "Invalid JSON at “(root)”: expected list, found object"},
        {"a model folder that is missing", thrownBy([&] { (void)CompiledModel::load(models.path() / "exp.xgbm"); }),
         "The model “exp.xgbm” cannot be loaded: the model's folder is missing."},
        {"a foreign text inside",
         UpdateSafety::RollbackError("Permission denied", "/Apps/.Vendrel-previous-1.app").what(),
         "The old application could not be restored: Permission denied. The copy is at /Apps/.Vendrel-previous-1.app."},
        {"the update helper's report, read back from its file",
         "Actualizarea nu a reușit: Noua versiune s-a oprit imediat după pornire (semnalul 11).",
         "The update failed: The new version stopped right after it started (signal 11)."},
        {"a template after a lead",
         "Catalogul nu se poate scrie: Setări Develop nerecunoscute pentru /Poze/IMG_1.dng; tranzacția a fost anulată.",
         "The catalog cannot be written: Unrecognised Develop settings for /Poze/IMG_1.dng; the transaction was "
         "cancelled."},
        {"a cause as a detail", "Proiectul „Nuntă” nu a putut fi salvat: " + causeSentence(FailureCause::diskFull),
         "The project “Nuntă” could not be saved: There is no space left on the disk."},
        {"a name alone, with words of an application text", "Nuntă din Sibiu", "Nuntă din Sibiu"},
    };
}

TEST(Localization, aMessageMadeFromATemplateShowsInEnglishWithItsDetails) {
    // The cases are built before the scope; outside the block below the language is Romanian
    // again.
    const std::vector<Composed> cases = composedMessages();
    {
        const InterfaceLanguageScope english(InterfaceLanguage::english);
        for (const Composed& c : cases)
            EXPECT_EQ(localizedMessage(QString::fromStdString(c.message)).toStdString(), c.shown) << c.name;
    }
    // In the Romanian interface every composed message must pass through untouched.
    for (const Composed& c : cases)
        EXPECT_EQ(localizedMessage(QString::fromStdString(c.message)).toStdString(), c.message)
            << c.name << ", in the Romanian interface";
}

// Every template of the core, filled with plain details, is recognised as itself and no other: its
// English with the same details.
TEST(Localization, everyTemplateOfTheCoreIsRecognisedAsItself) {
    const InterfaceLanguageScope english(InterfaceLanguage::english);
    // The same bundled list the production code reads its templates from.
    QFile file(QStringLiteral(":/i18n/core_texts.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    const QRegularExpression marker(QStringLiteral("%([1-9])"));
    int templates = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("message")) continue;
        const QString id = xml.attributes().value(QLatin1String("id")).toString();
        // Only texts with a %1 … %9 marker are templates.
        if (!id.contains(marker)) continue;
        ++templates;
        // Each marker %n becomes the plain word dn, for example %1 becomes d1, a detail that is no
        // known text and is put back as it is.
        auto filled = [&](QString text) { return text.replace(marker, QStringLiteral("d\\1")); };
        const QString english = qtTrId(id.toUtf8().constData());
        // Without its own English, the check below would pass whatever localizedMessage did.
        EXPECT_NE(english, id) << id.toStdString() << " has an English translation";
        // Fails when another template that starts and ends alike claims the message first, or when
        // details land in the wrong slots.
        EXPECT_EQ(localizedMessage(filled(id)).toStdString(), filled(english).toStdString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // An empty or unreadable list would otherwise pass with no template checked.
    EXPECT_GT(templates, 0);
}

TEST(Localization, theRomanianInterfaceLeavesMessagesAsTheyCame) {
    EXPECT_EQ(localizedMessage(u("Catalogul nu se poate scrie: Eroare necunoscută.")),
              u("Catalogul nu se poate scrie: Eroare necunoscută."));
}

// Only the exact lowercase "en" chooses English; "EN", other codes and no value give Romanian.
TEST(Localization, onlyEnSelectsEnglish) {
    EXPECT_EQ(interfaceLanguageFor(std::string("en")), InterfaceLanguage::english);
    for (const auto& code : {std::optional<std::string>("ro"), std::optional<std::string>("EN"),
                             std::optional<std::string>("fr"), std::optional<std::string>()})
        EXPECT_EQ(interfaceLanguageFor(code), InterfaceLanguage::romanian) << code.value_or("<none>");
}

}  // namespace
}  // namespace orvane::kit
