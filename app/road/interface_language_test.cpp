// The interface's language as a user meets it in the main window. In English: every page and every sheet
// the router can show, the guide's steps and reference, the new-profile steps, the project's learn
// sheet, the library's import sheet, a confirmation and the error alert, over a photographer whose names
// and data hold no Romanian letters; no text shown (painted, held by a widget, a tooltip or a kit tip) may
// carry a letter only Romanian writes: such a text is one the translation file lacks or the code does not
// pass through it. An error the core composes around its details reaches the real alert in English. And
// choosing another language in the settings changes nothing on screen until the restart it offers.
#include <QApplication>
#include <QLocale>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "app/guide/guide_sheet.h"
#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/fonts.h"
#include "app/kit/form.h"
#include "app/kit/pill_picker.h"
#include "app/library/import_catalogs_sheet.h"
#include "app/library/learn_sheet.h"
#include "app/library/library_view.h"
#include "app/profiles/profiles_list.h"
#include "app/profiles/new_profile_sheet.h"
#include "app/settings/settings_page.h"
#include "app/shell/content_view.h"
#include "app/shell/main_window.h"
#include "app/shell/quit_controller.h"
#include "app/shell/shell_fixtures.h"
#include "app/testing/every_view.h"
#include "app/testing/interface_language.h"
#include "app/testing/scripted_dialogs.h"
#include "app/testing/shown_texts.h"
#include "core/base/error_text.h"
#include "core/base/ui_text.h"
#include "core/photo/raw_image.h"
#include "core/style/profile_package.h"
#include "testing/job_fixtures.h"
#include "testing/model_fixtures.h"
#include "testing/temp_dir.h"
#include "testing/test_data_dir.h"

using namespace orvane;
using model::Route;
namespace fs = std::filesystem;
using Sheet = shell::ContentView::Sheet;

namespace {

class EnglishSweep : public ::testing::Test {
protected:
    void SetUp() override {
        orvane::testing::freshDataDir();
        profile = orvane::testing::builtProfile("Weddings");
        // A profile built without a preset: its preset reads as the core's "Fără preset".
        Profile bare = orvane::testing::builtProfile("Portraits");
        bare.presetName = "fara-preset-portraits";
        bare.save();
        // A finished project with failed photos (a decoder's sentence each), one still to edit.
        Project finished = orvane::testing::projectWith(0, 3, 2, "Anna and Tom");
        for (PhotoItem& photo : finished.photos)
            if (photo.status == PhotoItem::Status::failed) photo.error = RawError::sentence(RawError::Cause::damaged);
        finished.profileID = profile.id;
        finished.save();
        project = finished;
        Project pending = orvane::testing::projectWith(4, 0, 0, "Garden party");
        pending.profileID = profile.id;
        pending.save();

        app.model->reload();
        if (qgetenv("ORVANE_WRITE_SCREENSHOTS") == "1") {
            kit::installUiFont();
            kit::installApplicationStyle();
        }
        window = std::make_unique<shell::MainWindow>(*app.model, *app.router, quit, [] { return true; });
        window->content()->setAlertRunner([this](kit::CenteredAlert& alert) {
            alert.show();
            QCoreApplication::processEvents();
            check(alert, "the error alert");
            return kit::CenteredAlert::firstButton;
        });
        window->resize(shell::MainWindow::defaultSize);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Records every Romanian text `shown` holds now, under `where`.
    void check(QWidget& shown, const std::string& where) {
        QTest::qWait(100);  // laid out, its first sizes arrived
        // Closed groups show their tools too.
        for (auto* group : shown.findChildren<kit::ToolGroup*>())
            if (group->isVisibleTo(&shown) && !group->isOpen()) group->setOpen(true);
        QTest::qWait(100);
        for (const auto& t : orvane::testing::shownTexts(&shown))
            if (orvane::testing::hasRomanianLetters(t.text) && !names.count(t.text))
                found[where].insert(t.text.toStdString() + "   (" + t.where.toStdString() + ")");
        ++views;
    }
    void checkWindow(const std::string& where) { check(*window, where); }

    void openSheet(Sheet which) {
        orvane::testing::openSheet(which, *app.router, *app.model, profile);
        QCoreApplication::processEvents();
    }
    void closeSheet(Sheet which) {
        window->content()->closeSheet(which);
        QCoreApplication::processEvents();
    }

    orvane::testing::InterfaceLanguageScope english{kit::InterfaceLanguage::english};
    orvane::testing::ScriptedDialogs dialogs;
    orvane::testing::TempDir home;  // the sheets' catalog search walks an empty home
    orvane::testing::ScopedEnv homeEnv{"HOME", home.path().string()};
    shell::testing::App app;
    shell::QuitController quit{[] {}};
    std::unique_ptr<shell::MainWindow> window;
    Profile profile;
    Project project;
    // Names the interface shows as they are in any language: the Romanian language's own.
    const std::set<QString> names{QString::fromUtf8("Română")};
    std::map<std::string, std::set<std::string>> found;
    int views = 0;
};

TEST_F(EnglishSweep, everyPageSheetAndAlertShowsNoRomanianText) {
    for (const auto& [name, route] : orvane::testing::everyPage(profile.id, project.id)) {
        app.router->setRoute(route);
        checkWindow(std::string("page ") + name);
        // Two screens of the English interface for the README.
        if (qgetenv("ORVANE_WRITE_SCREENSHOTS") == "1" &&
            (route == Route::home() || route == Route::project(project.id))) {
            QTest::qWait(600);  // the page's entrance has settled
            const std::string file = route == Route::home() ? "english-home.png" : "english-project.png";
            EXPECT_TRUE(window->grab().save(QString::fromStdString(std::string(ORVANE_SOURCE_DIR) + "/docs/" + file)));
        }
    }

    // The project's learn sheet, as its button opens it.
    app.router->setRoute(Route::project(project.id));
    QTest::qWait(100);
    auto* learn = window->content()->page()->findChild<QAbstractButton*>("learn");
    ASSERT_NE(learn, nullptr);
    QTest::mouseClick(learn, Qt::LeftButton);
    auto* learnSheet = window->findChild<library::LearnSheet*>();
    ASSERT_NE(learnSheet, nullptr);
    checkWindow("the project's learn sheet");
    QTest::mouseClick(learnSheet->findChild<QAbstractButton*>("cancel"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(window->findChild<library::LearnSheet*>(), nullptr) << "the learn sheet has closed";

    // The library's import sheet.
    app.router->setRoute(Route::library());
    QCoreApplication::processEvents();
    auto* library = window->content()->page()->findChild<library::LibraryView*>();
    if (!library) library = qobject_cast<library::LibraryView*>(window->content()->page());
    ASSERT_NE(library, nullptr);
    library->model().setShowImport(true);
    checkWindow("the library's import sheet");
    auto* importSheet = window->findChild<library::ImportCatalogsSheet*>();
    ASSERT_NE(importSheet, nullptr);
    auto* cancel = importSheet->findChild<QAbstractButton*>("cancel");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_EQ(window->findChild<library::ImportCatalogsSheet*>(), nullptr) << "the import sheet has closed";
    app.router->setRoute(Route::home());

    for (const auto& [name, which] : orvane::testing::everySheet()) {
        openSheet(which);
        ASSERT_NE(window->content()->sheet(which), nullptr) << name;
        EXPECT_TRUE(window->content()->sheet(which)->isVisibleTo(window.get())) << name << " shows";
        checkWindow(std::string("sheet ") + name);
        if (which == Sheet::guide) {
            auto* guide = qobject_cast<guide::GuideSheet*>(window->content()->sheet(which));
            ASSERT_NE(guide, nullptr);
            for (bool fromCatalog : {true, false}) {
                guide->workflow()->model().setFromCatalog(fromCatalog);
                for (int step = 0; step < guide::guideStepCount; ++step) {
                    guide->workflow()->model().select(step);
                    checkWindow("the guide, step " + std::to_string(step + 1) + (fromCatalog ? "" : " (folder)"));
                }
            }
            guide->setShowReference(true);
            for (auto* section : guide->adviceSections())
                if (!section->isExpanded()) section->toggle();
            checkWindow("the guide's reference");
        }
        if (which == Sheet::newProfile) {
            auto* sheet = qobject_cast<profiles::NewProfileSheet*>(window->content()->sheet(which));
            ASSERT_NE(sheet, nullptr);
            sheet->model().choosePro();
            checkWindow("the new profile, professional");
            closeSheet(which);
            openSheet(which);
            sheet = qobject_cast<profiles::NewProfileSheet*>(window->content()->sheet(which));
            ASSERT_NE(sheet, nullptr);
            sheet->model().chooseInstant();
            checkWindow("the new profile, instant");
        }
        closeSheet(which);
    }

    // A confirmation, as its button asks it (answered "Cancel").
    app.router->setRoute(Route::settings());
    QTest::qWait(100);
    auto* settingsPage = window->findChild<settings::SettingsPage*>();
    ASSERT_NE(settingsPage, nullptr);
    QAbstractButton* reset = settingsPage->button(kit::localized("Resetează setările"));
    ASSERT_NE(reset, nullptr);
    int clicks = 0;
    QObject::connect(reset, &QAbstractButton::clicked, reset, [&clicks] { ++clicks; });
    QTest::mouseClick(reset, Qt::LeftButton);
    // Rarely seen unanswered in a whole run: say what the button was like, so that failure explains itself.
    ASSERT_EQ(dialogs.asked.size(), 1u) << "clicked " << clicks << " times; visible " << reset->isVisible()
                                        << ", enabled " << reset->isEnabled() << ", " << reset->width() << " x "
                                        << reset->height() << "; modal widget "
                                        << (QApplication::activeModalWidget() != nullptr);
    for (const auto& asked : dialogs.asked)
        for (const QString& t : QStringList{asked.message, asked.informative} + asked.buttons)
            if (orvane::testing::hasRomanianLetters(t)) found["a confirmation"].insert(t.toStdString());

    // An error from the core, in the error alert.
    app.model->setError(RawError::sentence(RawError::Cause::unreadable));
    QTest::qWait(50);
    // One composed of a lead and a system failure's cause.
    app.model->setError(withCause(ORVANE_TEXT("Catalogul nu se poate scrie"), FailureCause::inUse));
    QTest::qWait(50);

    EXPECT_GE(views, 20) << "every view was reached";
    for (const auto& [where, texts] : found)
        for (const std::string& text : texts) ADD_FAILURE() << where << ": " << text;
}

// The main window over the data folder the test made, shown at its usual size.
struct ShownWindow {
    shell::testing::App app;
    shell::QuitController quit{[] {}};
    shell::MainWindow window{*app.model, *app.router, quit, [] { return true; }};
    ShownWindow() {
        window.resize(shell::MainWindow::defaultSize);
        window.show();
    }
};

// A profile package whose record is damaged, imported with the profiles page's button in the English
// interface: the real error alert tells the core's composed message in English, details in place, and
// closes with its button.
TEST(EnglishAlerts, aDamagedProfilePackageIsToldInEnglish) {
    orvane::testing::freshDataDir();
    const orvane::testing::InterfaceLanguageScope english{kit::InterfaceLanguage::english};
    orvane::testing::ScriptedDialogs dialogs;
    orvane::testing::TempDir outside;
    fs::create_directories(outside / "Nunti");
    orvane::testing::writeText(outside / "Nunti" / "profile.json", R"({"id": 3})");
    const fs::path package = outside / "Nunti.orvaneprofile";
    ProfilePackage::pack(outside / "Nunti", package);
    dialogs.files = {QStringList{QString::fromStdString(package.string())}};

    ShownWindow shown;
    shell::testing::App& app = shown.app;
    shell::MainWindow& window = shown.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    app.router->setRoute(Route::profiles());
    QTest::qWait(100);
    auto* list = window.findChild<profiles::ProfilesListView*>();
    ASSERT_NE(list, nullptr);
    auto* import = qobject_cast<QAbstractButton*>(list->control(QStringLiteral("import")));
    ASSERT_NE(import, nullptr);

    // The alert, as it comes up over the window: read, then closed with a click on its button.
    QStringList told;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* alert = qobject_cast<kit::CenteredAlert*>(QApplication::activeModalWidget());
        if (!alert || !alert->isVisible() || QApplication::activeWindow() != alert) return;
        told << alert->text() << alert->informativeText();
        for (QAbstractButton* choice : alert->choices())
            if (choice->text() == QLatin1String("Close")) QTest::mouseClick(choice, Qt::LeftButton);
    });
    look.start();
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty() && !QApplication::activeModalWidget(); }, 5000));

    EXPECT_EQ(told.join(QStringLiteral(" | ")).toStdString(),
              "Error | Invalid JSON at “id”: expected identifier, found number");
    EXPECT_TRUE(app.model->profiles().empty()) << "nothing was imported";
}

// The Romanian interface; the user picks English on the settings page, with the mouse.
TEST(LanguageChoice, changesNothingOnScreenBeforeTheRestart) {
    orvane::testing::freshDataDir();
    ShownWindow shown;
    shell::testing::App& app = shown.app;
    shell::MainWindow& window = shown.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    app.router->setRoute(Route::settings());
    QCoreApplication::processEvents();
    auto* page = window.findChild<settings::SettingsPage*>();
    ASSERT_NE(page, nullptr);
    kit::PillPicker* language = page->languagePicker();
    page->scrollArea()->ensureWidgetVisible(language, 0, 200);
    QTest::qWait(300);  // the page's entrance and its first sizes have settled
    auto texts = [&window] {
        std::multiset<QString> out;
        for (const auto& t : orvane::testing::shownTexts(&window)) out.insert(t.text);
        return out;
    };
    const auto before = texts();

    QTest::mouseClick(language, Qt::LeftButton, {}, language->pillRect(1).center().toPoint());
    QTest::qWait(50);

    EXPECT_EQ(app.defaults->textValue("language"), "en") << "the choice is stored";
    EXPECT_EQ(kit::interfaceLanguage(), kit::InterfaceLanguage::romanian) << "and takes effect at the restart";
    EXPECT_EQ(QLocale().language(), QLocale::Romanian);
    const auto after = texts();
    std::multiset<QString> appeared, gone;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(appeared, appeared.end()));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
    for (const QString& t : gone) ADD_FAILURE() << "changed before the restart: " << t.toStdString();
    // Only the restart offer came, in Romanian.
    const std::multiset<QString> offer{QString::fromUtf8("Repornește aplicația ca să aplici limba."),
                                       QString::fromUtf8("Repornește acum")};
    for (const QString& t : appeared) EXPECT_TRUE(offer.count(t)) << t.toStdString();
    EXPECT_FALSE(appeared.empty()) << "the restart is offered";
}

}  // namespace
