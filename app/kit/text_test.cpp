// KitLabel's text selection under real pointer and key events: where it is allowed, what a drag, a
// double click and Ctrl+C give, and that a row taking clicks keeps them.
#include "app/kit/text.h"

#include <QPushButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/kit/fonts.h"
#include "app/kit/kit_test_fixture.h"

using namespace orvane;
using namespace orvane::kit;

namespace {

// Builds one label per call into a fresh root; assigning root_ destroys the previous root and the
// label in it.
class LabelSelection : public orvane::kit::testing::KitFixture {
protected:
    // A label in a shown, active window whose content allows selection.
    KitLabel* label(const QString& text, int maxLines = 1, int width = 0) {
        root_ = std::make_unique<QWidget>();
        // Selection is enabled on the root only, so the label's answer comes from walking up to
        // it.
        setTextSelection(root_.get(), true);
        auto* column = new QVBoxLayout(root_.get());
        auto* l = new KitLabel(text, uiFont(13));
        l->setMaxLines(maxLines);
        if (width > 0) l->setFixedWidth(width);
        column->addWidget(l);
        column->addStretch(1);
        root_->resize(400, 200);
        root_->show();
        // Key clicks and focus need an active window, so the helper waits for activation before
        // returning.
        QApplication::setActiveWindow(root_.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(root_.get()));
        return l;
    }
    // Press, one move, then release: the move runs while selecting_ is set, so the end point
    // becomes the cursor.
    static void drag(KitLabel* l, QPoint from, QPoint to) {
        QTest::mousePress(l, Qt::LeftButton, {}, from);
        QTest::mouseMove(l, to);
        QTest::mouseRelease(l, Qt::LeftButton, {}, to);
    }
    std::unique_ptr<QWidget> root_;
};

TEST_F(LabelSelection, isAllowedWhereTheContentSaysAndNeverInsideWhatTakesClicks) {
    struct Case {
        const char* name;
        bool rootAllows;
        bool inButton;
        bool inHandRow;
        std::optional<bool> own;
        bool selects;
    };
    // Each case puts the label under the root directly, in a QPushButton, or in a plain widget
    // with the hand cursor set; the last two check that the label's own setting overrides both the
    // root's allowing and its silence.
    const Case cases[] = {
        {"in the window's content", true, false, false, std::nullopt, true},
        {"outside it", false, false, false, std::nullopt, false},
        {"inside a button", true, true, false, std::nullopt, false},
        {"inside a clickable row", true, false, true, std::nullopt, false},
        {"said off by the label", true, false, false, false, false},
        {"said on by the label", false, false, false, true, true},
    };
    for (const Case& c : cases) {
        QWidget root;
        if (c.rootAllows) setTextSelection(&root, true);
        QWidget* holder = &root;
        if (c.inButton) holder = new QPushButton(&root);
        if (c.inHandRow) {
            holder = new QWidget(&root);
            holder->setCursor(Qt::PointingHandCursor);
        }
        auto* l = new KitLabel("Nunta", uiFont(13), holder);
        l->setSelectable(c.own);
        EXPECT_EQ(l->selectsText(), c.selects) << c.name;
    }
}

TEST_F(LabelSelection, aDragSelectsAndCtrlCCopies) {
    KitLabel* l = label("Nunta Ioanei");
    const int y = l->height() / 2;
    // The end point lies past the text in a label as wide as the column, and xToCursor maps it to
    // the last position.
    drag(l, {1, y}, {l->width() - 1, y});
    EXPECT_EQ(l->selectedText(), "Nunta Ioanei");
    EXPECT_TRUE(l->hasFocus());
    QApplication::clipboard()->clear();
    QTest::keyClick(l, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Nunta Ioanei");

    // Part of it: from the start to the middle of the second word.
    const QFontMetricsF fm(uiFont(13));
    // One pixel past the advance of the first nine characters puts the drag end on offset 9.
    const int middle = int(fm.horizontalAdvance("Nunta Ioa")) + 1;
    drag(l, {0, y}, {middle, y});
    EXPECT_EQ(l->selectedText(), "Nunta Ioa");

    // Offset 9 lies inside the second word, so the finder's boundaries around it give that word.
    QTest::mouseDClick(l, Qt::LeftButton, {}, {middle, y});
    EXPECT_EQ(l->selectedText(), "Ioanei") << "a double click takes the word";
    QTest::keyClick(l, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(l->selectedText(), "Nunta Ioanei");
    // A new text goes through changed(), which zeroes anchor and cursor.
    l->setText("Botez");
    EXPECT_FALSE(l->hasSelectedText()) << "a new text starts unselected";
}

TEST_F(LabelSelection, aWrappedTextIsSelectedAcrossItsLinesAndACutOneWhole) {
    // Width 120 with unlimited lines forces wrapping; the resize gives the label the height of its
    // lines, so the drag's end lands on the last line.
    KitLabel* wrapped = label("Cataloagele Lightroom din care învață aplicația.", 0, 120);
    ASSERT_GT(wrapped->lineCount(), 1);
    wrapped->resize(120, wrapped->heightForWidth(120));
    drag(wrapped, {1, 2}, {119, wrapped->height() - 2});
    EXPECT_EQ(wrapped->selectedText(), "Cataloagele Lightroom din care învață aplicația.");

    KitLabel* cut = label("Nunta Ioanei și a lui Mihai, la Sibiu", 1, 80);
    // Middle elision makes the layout inexact, so any drag selects the whole shown text.
    cut->setElideMode(Qt::ElideMiddle);
    ASSERT_TRUE(cut->isElided());
    drag(cut, {10, cut->height() / 2}, {30, cut->height() / 2});
    EXPECT_EQ(cut->selectedText(), "Nunta Ioanei și a lui Mihai, la Sibiu") << "all of it, not what shows";
}

// A row that takes clicks gets them through its text.
TEST_F(LabelSelection, aClickableRowKeepsTheClicksOnItsText) {
    struct Row final : QWidget {
        int clicks = 0;
        void mouseReleaseEvent(QMouseEvent*) override { ++clicks; }
    };
    QWidget root;
    setTextSelection(&root, true);
    // The hand cursor is set on the row itself, which selectsText treats as a row that takes
    // clicks.
    auto* row = new Row;
    row->setParent(&root);
    row->setCursor(Qt::PointingHandCursor);
    auto* l = new KitLabel("Nunta", uiFont(13), row);
    l->resize(l->sizeHint());
    root.resize(200, 60);
    root.show();
    // The label sees selectsText as false and passes the press and release to QWidget, so the
    // row's release handler counts the click.
    QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
    EXPECT_EQ(row->clicks, 1);
    EXPECT_FALSE(l->hasSelectedText());
}

}  // namespace
