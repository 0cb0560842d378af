/*
 * Tests ProfileReadySheet: the subtitle's wording for each profile kind, the order of callbacks
 * from keys and clicks, the look of the "Mai târziu" button, and, only when asked, screenshots in
 * both appearances. Tests that force an appearance clear the override at the end, so later tests
 * see the default.
 */
#include "app/profiles/profile_ready_sheet.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/kit/app_style.h"
#include "app/kit/appearance.h"
#include "app/kit/buttons.h"
#include "app/kit/fonts.h"
#include "app/kit/text.h"

namespace orvane::profiles {
namespace {

// A kind of nullopt stands for a profile with no kind. The fixed name and sample count make the
// expected strings exact.
Profile readyProfile(std::optional<std::string> kind) {
    Profile p;
    p.id = Uuid::random();
    p.name = "Nunți";
    p.samples = 240;
    p.kind = std::move(kind);
    return p;
}

TEST(ProfileReadySheet, theSubtitleSaysWhatTheProfileLearnedFrom) {
    EXPECT_EQ(ProfileReadySheet::subtitle(readyProfile(std::nullopt)),
              QString::fromUtf8("„Nunți” a învățat stilul tău din 240 de fotografii."));
    // "fast" checks that only "instant" switches the wording.
    EXPECT_EQ(ProfileReadySheet::subtitle(readyProfile("fast")),
              QString::fromUtf8("„Nunți” a învățat stilul tău din 240 de fotografii."))
        << "a kind other than instant is learned";
    EXPECT_EQ(ProfileReadySheet::subtitle(readyProfile("instant")),
              QString::fromUtf8("„Nunți” e pregătit: presetul tău, cu corecția automată de expunere și culoare."));
}

TEST(ProfileReadySheet, returnStartsEditingAndEscapeOnlyCloses) {
    std::vector<std::string> calls;
    auto make = [&] {
        // The callbacks only record their names, so the sheet stays usable after each key press
        // and can be reused across the checks below.
        return std::make_unique<ProfileReadySheet>(
            readyProfile(std::nullopt), [&] { calls.push_back("start"); }, [&] { calls.push_back("dismiss"); });
    };
    auto sheet = make();
    EXPECT_EQ(sheet->subtitleLabel()->text(), ProfileReadySheet::subtitle(readyProfile(std::nullopt)));
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    // Return runs dismiss first, then start.
    EXPECT_EQ(calls, (std::vector<std::string>{"dismiss", "start"}));
    calls.clear();
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(calls, std::vector<std::string>{"dismiss"});
    calls.clear();
    // A mouse click on the later button behaves like Escape.
    QTest::mouseClick(sheet->laterButton(), Qt::LeftButton);
    EXPECT_EQ(calls, std::vector<std::string>{"dismiss"});
}

// "Mai târziu" is a plain, muted button: no capsule behind its text.
TEST(ProfileReadySheet, laterIsAPlainMutedButton) {
    // Light mode is forced so that the colour comparison and the rendering below use one known
    // appearance.
    kit::Appearance::instance().setOverride(false);
    ProfileReadySheet sheet(readyProfile(std::nullopt), {}, {});
    kit::PlainButton* later = sheet.laterButton();
    EXPECT_EQ(later->text(), QString::fromUtf8("Mai târziu"));
    EXPECT_EQ(later->color().resolve(false), kit::mutedColor.resolve(false));
    later->resize(later->sizeHint());
    // The button is rendered into a fully transparent image, so any pixel with alpha above zero
    // was painted by the button.
    QImage image(later->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    later->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(painted, 0);
    // A filled capsule would cover most of the button, so text alone should paint fewer than half
    // of its pixels.
    EXPECT_LT(painted, image.width() * image.height() / 2) << "only its text is drawn";
    kit::Appearance::instance().setOverride(std::nullopt);
}

TEST(ProfileReadySheet, screenshotsLightAndDark) {
    // Without the environment variable, the test is skipped and writes no files.
    if (!qEnvironmentVariableIsSet("ORVANE_WRITE_SCREENSHOTS")) GTEST_SKIP() << "set ORVANE_WRITE_SCREENSHOTS to write docs/";
    kit::installUiFont();
    kit::installApplicationStyle();
    for (bool dark : {false, true}) {
        kit::Appearance::instance().setOverride(dark);
        ProfileReadySheet sheet(readyProfile(std::nullopt), {}, {});
        sheet.show();
        QApplication::processEvents();
        const QImage image = sheet.grab().toImage();
        // Each pass writes one PNG under the source tree's docs folder, named for its appearance.
        EXPECT_TRUE(image.save(QString(ORVANE_SOURCE_DIR) + "/docs/profile-ready-" + (dark ? "dark" : "light") + ".png"));
    }
    kit::Appearance::instance().setOverride(std::nullopt);
}

}  // namespace
}  // namespace orvane::profiles
