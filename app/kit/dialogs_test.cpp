#include "app/kit/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/kit/centered_alert.h"
#include "app/testing/scripted_dialogs.h"
#include "testing/temp_dir.h"

namespace orvane::kit {
namespace {

TEST(Dialogs, confirmationIsTrueOnlyForTheFirstButton) {
    testing::ScriptedDialogs scripted;
    // Answers are used in order: the first confirm gets the first button (true), the second gets
    // the next one (false), and the third finds none left.
    scripted.alertAnswers = {CenteredAlert::firstButton, CenteredAlert::firstButton + 1};
    EXPECT_TRUE(dialogs().confirm("Ștergi?", "Se mută în Coș.", "Șterge"));
    EXPECT_FALSE(dialogs().confirm("Ștergi?", "Se mută în Coș.", "Șterge"));
    // Unscripted: the last button, "Anulează".
    EXPECT_FALSE(dialogs().confirm("Ștergi?", "Se mută în Coș.", "Șterge"));
    // Every confirm is recorded, the unscripted third one included.
    ASSERT_EQ(scripted.asked.size(), 3u);
    // The confirming title comes first, then "Anulează"; the message goes to the informative text.
    EXPECT_EQ(scripted.asked[0].buttons, (QStringList{"Șterge", QString::fromUtf8("Anulează")}));
    EXPECT_EQ(scripted.asked[0].informative, QString::fromUtf8("Se mută în Coș."));
}

TEST(Dialogs, theRealNamePromptTrimsAndRefusesEmptyOrUnchangedNames) {
    // Each case gives the typed text, the button run() returns, and the expected result for the
    // current name "Vechi".
    struct Case {
        const char* typed;
        int answer;
        std::optional<QString> expected;
    } cases[] = {
        {"  Nunta Ana  ", CenteredAlert::firstButton, QString("Nunta Ana")},
        {"   ", CenteredAlert::firstButton, std::nullopt},
        {"Vechi", CenteredAlert::firstButton, std::nullopt},
        {"Altul", CenteredAlert::firstButton + 1, std::nullopt},
    };
    // The real prompt with only the modal run replaced: it types into the real field.
    struct TypingDialogs : Dialogs {
        QString typed;
        int answer = 0;
        QString seenTitle;
        // Stands in for the modal loop: it records the alert's message, types into the field named
        // "nameField" and returns the scripted button without showing anything.
        int run(CenteredAlert& alert) override {
            seenTitle = alert.text();
            // The prompt's field is found by object name; if that name changes, nothing is typed
            // and the trimming case fails.
            auto* field = alert.findChild<QLineEdit*>("nameField");
            if (field) field->setText(typed);
            return answer;
        }
    };
    for (const Case& c : cases) {
        TypingDialogs typing;
        typing.typed = QString::fromUtf8(c.typed);
        typing.answer = c.answer;
        // Traced: "  Nunta Ana  " trims to "Nunta Ana"; "   " trims to empty and "Vechi" equals
        // the current name, so both give nothing; the second button is "Anulează", so "Altul"
        // gives nothing too.
        EXPECT_EQ(typing.askForName("Vechi"), c.expected) << c.typed;
        // No title was passed, so the default title must be the message.
        EXPECT_EQ(typing.seenTitle, QString::fromUtf8("Redenumește proiectul"));
    }
}

// The real prompt, typed into and ended as a user does: the typed name counts only through
// "Redenumește" (or Return); Escape and the window's close button keep the old name. Its field sits
// under the texts and above the buttons, and has the keyboard.
TEST(Dialogs, theNamePromptTakesTheTypedNameOnlyWhenConfirmed) {
    enum class Ending { returnKey, escape, closeButton };
    struct Case {
        const char* name;
        Ending ending;
        std::optional<QString> expected;
    } cases[] = {
        {"Return", Ending::returnKey, QString("Nunta Ana")},
        {"Escape", Ending::escape, std::nullopt},
        {"the close button", Ending::closeButton, std::nullopt},
    };
    // A shown window for the alert to be centred over.
    QWidget main;
    main.setGeometry(40, 40, 700, 500);
    main.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool laidOut = false;
        // Queued before askForName blocks; runs once the alert's modal loop is spinning, when the
        // alert is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* alert = qobject_cast<CenteredAlert*>(QApplication::activeModalWidget());
            ASSERT_NE(alert, nullptr);
            auto* field = alert->findChild<QLineEdit*>("nameField");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(alert->focusWidget(), field) << "typing goes into the field";
            // The field's rectangle in the alert's coordinates, to compare with the label and the
            // buttons.
            const QRect fieldAt(field->mapTo(alert, QPoint()), field->size());
            const auto top = [&](QWidget* w) { return w->mapTo(alert, QPoint()).y(); };
            auto* message = alert->findChild<QLabel*>("qt_msgbox_informativelabel");
            ASSERT_NE(message, nullptr);
            // The field must start at or below the informative label's bottom and end above the
            // first choice button's top.
            laidOut = fieldAt.top() >= top(message) + message->height() &&
                      fieldAt.bottom() < top(alert->choices().front());
            // The Return case expects exactly "Nunta Ana", so these keys must replace the held
            // "Vechi" rather than add to it.
            QTest::keyClicks(field, "Nunta Ana");
            switch (c.ending) {
                case Ending::returnKey: QTest::keyClick(field, Qt::Key_Return); break;
                case Ending::escape: QTest::keyClick(field, Qt::Key_Escape); break;
                // Closing the window handle acts like the title bar's close button.
                case Ending::closeButton: alert->windowHandle()->close(); break;
            }
            // An alert still open here would block askForName forever, so it is ended with done(0)
            // after the failure is noted.
            if (alert->isVisible()) {
                ADD_FAILURE() << "the prompt stayed open";
                alert->done(0);
            }
        });
        // A fresh real Dialogs, not the process-wide service; this blocks until the timer's lambda
        // ends the prompt.
        EXPECT_EQ(Dialogs().askForName("Vechi"), c.expected);
        // laidOut is only set inside the lambda, so it stays false if the lambda stopped before
        // measuring.
        EXPECT_TRUE(laidOut) << "the field lies between the texts and the buttons";
    }
}

TEST(Dialogs, theRealTextPromptGivesTheTextAsTypedBlankIncluded) {
    struct TypingDialogs : Dialogs {
        QString typed;
        int answer = CenteredAlert::firstButton;
        QStringList buttons;
        QString placeholder;
        // Records the button texts in order and the placeholder of the field named "textField",
        // then types and answers.
        int run(CenteredAlert& alert) override {
            for (auto* b : alert.choices()) buttons << b->text();
            auto* field = alert.findChild<QLineEdit*>("textField");
            if (field) {
                placeholder = field->placeholderText();
                field->setText(typed);
            }
            return answer;
        }
    };
    TypingDialogs typing;
    typing.typed = "  ";
    // Two spaces come back untouched, where the name prompt would trim them to nothing.
    EXPECT_EQ(typing.askForText("Redenumește", "Vechi", "Nume", "Salvează"), QString("  "));
    EXPECT_EQ(typing.buttons, (QStringList{QString::fromUtf8("Salvează"), QString::fromUtf8("Anulează")}));
    EXPECT_EQ(typing.placeholder, QString("Nume"));
    // The second button is "Anulează", which gives nothing whatever was typed.
    typing.answer = CenteredAlert::firstButton + 1;
    EXPECT_EQ(typing.askForText("Redenumește", "Vechi", "Nume", "Salvează"), std::nullopt);
}

}  // namespace
}  // namespace orvane::kit

namespace orvane::kit {
namespace {

// The real open panel for a file or an application folder, driven as a user would: a release archive
// is taken, an application folder is taken whole (not entered), any other folder is entered and the
// panel stays open until cancelled.
TEST(Dialogs, theFileOrBundlePanelTakesArchivesAndApplicationFoldersWhole) {
    // A folder ending in ".app" with a Contents folder inside, a plain folder, and a small file
    // ending in ".zip".
    orvane::testing::TempDir temp;
    std::filesystem::create_directories(temp / "Nou.app" / "Contents");
    std::filesystem::create_directories(temp / "Altceva");
    { std::ofstream(temp / "nou.zip") << "PK"; }
    struct Case {
        const char* pick;
        std::optional<std::string> expected;
    } cases[] = {{"nou.zip", "nou.zip"}, {"Nou.app", "Nou.app"}, {"Altceva", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        bool enteredAndCancelled = false;
        // Runs inside the open panel's modal loop, like the prompt tests above.
        QTimer::singleShot(0, [&] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(panel, nullptr);
            panel->setDirectory(QString::fromStdString(temp.path().string()));
            panel->selectFile(QString::fromUtf8(c.pick));
            // Invokes the panel's accept slot directly, as its Open button would.
            QMetaObject::invokeMethod(panel, "accept", Qt::DirectConnection);  // its "Open" button
            // A panel still visible after accept has entered the folder instead of returning it;
            // whether its directory is now the picked folder is recorded, and reject() then
            // cancels it so the call returns.
            if (panel->isVisible()) {
                enteredAndCancelled = panel->directory().dirName() == QString::fromUtf8(c.pick);
                panel->reject();
            }
        });
        // Only ".zip" files count as files, and only folders ending in ".app" are taken whole.
        const auto chosen = Dialogs().chooseFileOrBundle("Alege", {"zip"}, ".app");
        if (c.expected) {
            ASSERT_TRUE(chosen.has_value());
            // The chosen path must be the temporary folder joined with the picked name.
            EXPECT_EQ(std::filesystem::path(chosen->toStdString()), temp / *c.expected);
        } else {
            EXPECT_FALSE(chosen.has_value());
            EXPECT_TRUE(enteredAndCancelled) << "a plain folder is opened, not chosen";
        }
    }
}

}  // namespace
}  // namespace orvane::kit
