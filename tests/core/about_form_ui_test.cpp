/*
 * Runs the about box modally with a made-up sign-on and checks its texts, size and closing, then
 * checks the program icon's pictures and that they are shared. ShowAboutBox returns only once the
 * box has closed, so each test first queues a callback with RunSoon, which finds the box as the
 * active modal widget, inspects it and closes it. The checks after the call then see the state the
 * closed box leaves behind.
 */
#include "core/ui/about_form.h"
#include "tests/support/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>

#include "core/ui/program_icon.h"
#include "core/ui/twip_scale.h"

namespace quorvel {
namespace {

// The values come back in the label checks below: platformLabel in the version line, and userName
// without its " (Win16)" ending.
SignOnState SupervisorOnNovell() {
    SignOnState state;
    state.platformLabel = "Win16";
    state.userName = "anna smith.sales (Win16)";
    state.networkType = "Novell Network";
    state.rightsText = "9;9;";
    return state;
}

// A missing label yields its own name, such as "<no Lbl_Info>", so a failed comparison tells which
// label was not found instead of crashing on a null pointer.
QString LabelText(QWidget* box, const char* name) {
    auto* label = box->findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString("<no %1>").arg(name);
}

// Runs look at the about box while it is up modally, then presses its OK.
void WhenAboutBoxIsUp(std::function<void(QWidget*)> look) {
    // Must be queued before ShowAboutBox is called, since that call blocks until OK is pressed
    // here.
    test::RunSoon([look = std::move(look)] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        look(box);
        auto* ok = box->findChild<QPushButton*>("Cmd_OK");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

TEST(AboutFormTest, ShowsTheSignOnModallyAndClosesWithOk) {
    QWidget parent;
    parent.show();
    // Set inside the callback and checked after the box closes; otherwise a callback that never
    // ran would leave its expectations silently unchecked.
    bool looked = false;
    WhenAboutBoxIsUp([&](QWidget* box) {
        looked = true;
        EXPECT_EQ(box->objectName(), "AboutBox");
        EXPECT_EQ(box->windowTitle(), "About Quorvel");
        EXPECT_TRUE(box->isModal());
        EXPECT_EQ(box->parentWidget(), &parent);
        EXPECT_EQ(LabelText(box, "Lbl_AppName"), "Quorvel");
        EXPECT_EQ(LabelText(box, "Lbl_Version"), "Version 7.10 (Win16)");
        EXPECT_EQ(LabelText(box, "Lbl_Info"), "Network type: \nYour name:\nYour rights:");
        EXPECT_EQ(LabelText(box, "Lbl_InfoValues"), "Novell Network\nanna smith.sales\n9;9;");
        EXPECT_FALSE(LabelText(box, "Lbl_Description").isEmpty());
        EXPECT_FALSE(LabelText(box, "Lbl_LastUpdate").isEmpty());
        // No control box: OK is the one way out.
        EXPECT_FALSE(box->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowSystemMenuHint);
        // The expected size goes through the box's own scale, so it holds at other screen
        // resolutions; at 15 twips to a pixel it is 377 by 169.
        EXPECT_EQ(box->size(), TwipScale::Of(*box).Pixels(QSize(5655, 2535)));
        auto* ok = box->findChild<QPushButton*>("Cmd_OK");
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isDefault());
        auto* icon = box->findChild<QLabel*>("Pic_ApplicationIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_FALSE(box->windowIcon().isNull());
    });
    ShowAboutBox(&parent, SupervisorOnNovell());
    EXPECT_TRUE(looked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The parent outlives the call, so a box that was merely hidden would still be found among its
    // children.
    EXPECT_TRUE(parent.findChildren<AboutForm*>().isEmpty());
}

TEST(AboutFormTest, EnterPressesOk) {
    test::RunSoon([] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The key goes to the box and not to the button, so this depends on Enter reaching the
        // default button.
        QTest::keyClick(box, Qt::Key_Return);
    });
    ShowAboutBox(nullptr, SupervisorOnNovell());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Twenty "9;" items run wider than the values column was drawn.
TEST(AboutFormTest, SupervisorRightsLineIsShownWhole) {
    SignOnState state = SupervisorOnNovell();
    state.rightsText.clear();
    for (int i = 0; i < 20; ++i) state.rightsText += "9;";
    bool looked = false;
    WhenAboutBoxIsUp([&](QWidget* box) {
        looked = true;
        auto* values = box->findChild<QLabel*>("Lbl_InfoValues");
        ASSERT_NE(values, nullptr);
        // sizeHint is the room the whole text asks for; a narrower label would cut the 40
        // characters off.
        EXPECT_GE(values->width(), values->sizeHint().width());
        EXPECT_LE(values->geometry().right(), box->width());
        EXPECT_GE(box->width(), TwipScale::Of(*box).Pixels(5655));
        EXPECT_EQ(box->height(), TwipScale::Of(*box).Pixels(2535));
    });
    ShowAboutBox(nullptr, state);
    EXPECT_TRUE(looked);
}

TEST(ProgramIconTest, HasAPictureOfEverySize) {
    const QIcon icon = ProgramIcon();
    for (int size : {16, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        // QIcon may scale a picture down but never up, so a missing large size would come back
        // smaller than asked.
        const QPixmap picture = icon.pixmap(size, size);
        EXPECT_EQ(picture.size(), QSize(size, size)) << size;
        // Drawn, not blank: the corners are clear and the middle is not.
        const QImage image = picture.toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 0) << size;
    }
}

// Every window and the tray take the icon as it was decoded the first time;
// decoding its pictures again for each stood between start and the first
// window.
TEST(ProgramIconTest, EveryCallerSharesTheOneDecodedIcon) {
    const QIcon first = ProgramIcon();
    // Copies of one QIcon keep the same cache key, while an icon built anew gets another.
    EXPECT_EQ(ProgramIcon().cacheKey(), first.cacheKey());
}

}  // namespace
}  // namespace quorvel
