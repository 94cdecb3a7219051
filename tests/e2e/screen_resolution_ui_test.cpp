// Windows and dialogs measured on screens of different resolutions: the
// forms were drawn in twips, so an inch of form is an inch of screen on
// every one of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "channel/ui/channel_windows.h"
#include "channel/ui/chat_form.h"
#include "core/channels/channel_store.h"
#include "core/session/about_box.h"
#include "core/session/signon.h"
#include "core/ui/about_form.h"
#include "core/ui/get_info_form.h"
#include "core/ui/help_form.h"
#include "dialogs/ui/fonts_form.h"
#include "frame/ui/chat_mdi_form.h"
#include "tests/support/fake_port.h"
#include "tests/support/forget_window_places.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

// One screen under test. The logical resolution says how many widget pixels make an inch, and the
// pixel ratio how many device pixels make a widget pixel.
struct ScreenCase {
    const char* name;
    int logicalDpi;
    double pixelRatio;
};

// Side by side, left to right; the first is the primary screen.
constexpr std::array<ScreenCase, 5> kScreens = {{
    {"Plain", 96, 1.0},
    {"Large", 120, 1.0},
    {"OneAndAHalf", 144, 1.0},
    {"Double", 192, 1.0},
    {"DoubleByPixelRatio", 96, 2.0},
}};
constexpr int kScreenWidth = 1600;

// The offscreen platform with one screen of each kind. Qt's own scaling
// is off, so a screen's logical resolution reaches the program as the
// screen gives it and the program has to scale; the last screen scales
// by its pixel ratio instead, as Qt does when its scaling is on.
class ScreensEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        QString screens;
        // Each screen starts where the one before it ends, so Double, at index 3, begins at x
        // 4800. The names written here are the ones the fixture later looks its screen up by.
        for (std::size_t i = 0; i < kScreens.size(); ++i) {
            if (i > 0) screens += ",";
            screens += QString(R"({"name":"%1","x":%2,"y":0,"width":%3,"height":1200,)"
                               R"("logicalDpi":%4,"logicalBaseDpi":96,"dpr":%5})")
                           .arg(kScreens[i].name)
                           .arg(static_cast<int>(i) * kScreenWidth)
                           .arg(kScreenWidth)
                           .arg(kScreens[i].logicalDpi)
                           .arg(kScreens[i].pixelRatio);
        }
        const QString config = m_dir.filePath("screens.json");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file has to be complete before the application is created, because the offscreen
        // platform reads its screens from it when it starts.
        file.write(QString(R"({"screens":[%1]})").arg(screens).toUtf8());
        file.close();
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        m_platform = "offscreen:configfile=" + config.toStdString();
        // The pointers lead into the strings' own buffers, so they are taken only after m_platform
        // has its final text. QApplication keeps using argc and argv, which is why all of them are
        // members and not locals. The closing null is not counted in m_argc.
        m_argv = {m_name.data(), m_option.data(), m_platform.data(), nullptr};
        m_app = std::make_unique<QApplication>(m_argc, m_argv.data());
    }
    void TearDown() override { m_app.reset(); }

  private:
    QTemporaryDir m_dir;
    std::string m_name = "quorvel_ui_test";
    std::string m_option = "-platform";
    std::string m_platform;
    int m_argc = 3;
    std::array<char*, 4> m_argv{};
    std::unique_ptr<QApplication> m_app;
};

::testing::Environment* const kScreensEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScreensEnvironment);

// Lets GoogleTest show a failing case by its screen name instead of dumping the bytes of the
// struct.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

// Device pixels that twips take on a screen of that case.
double Expected(int twips, const ScreenCase& screen) {
    // An inch is 1440 twips. The rounding comes before the pixel ratio, since a widget has whole
    // widget pixels: 6015 twips are 501.25 and so 501 pixels at 120 dpi, 802 at 192 dpi, and 401
    // times 2, again 802, on the screen that scales by ratio.
    return static_cast<double>(std::lround(twips * screen.logicalDpi / 1440.0)) * screen.pixelRatio;
}

class ScreenResolutionTest : public ::testing::TestWithParam<ScreenCase> {
  protected:
    test::TempChatRoot chat;
    test::FakePort port;
    SignOnState state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ChatMDIForm> main;
    std::unique_ptr<ChannelWindows> windows;

    void SetUp() override {
        Platform platform{"Win32", [] { return NetUser{"ann", "Default"}; }};
        ASSERT_EQ(SignOn({chat.root(), "Ann", platform}, port, state), SignOnOutcome::SignedOn);
        main = std::make_unique<ChatMDIForm>(state, port);
        windows = std::make_unique<ChannelWindows>(*main, dialogs);
        QScreen* screen = nullptr;
        for (QScreen* each : QGuiApplication::screens()) {
            if (each->name() == GetParam().name) screen = each;
        }
        ASSERT_NE(screen, nullptr);
        // The main window has to be on the screen under test before a form is made for it, or the
        // sizes would be measured at another resolution. The check after show() catches a window
        // that ended up elsewhere.
        main->setScreen(screen);
        main->move(screen->geometry().topLeft() + QPoint(20, 20));
        main->resize(1400, 1000);
        main->show();
        ASSERT_EQ(main->screen()->name(), GetParam().name);
    }

    void TearDown() override {
        // A test that fails early leaves the copy signed on, so it is signed off here. Deletions
        // still queued are then carried out by hand, and the channel windows go before the main
        // window they were built on.
        if (main && !main->IsSignedOff()) static_cast<void>(main->UnloadMainWindow(true));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windows.reset();
        main.reset();
    }

    // A widget's size in the screen's own pixels.
    static QSizeF Device(const QWidget& widget) {
        return QSizeF(widget.size()) * GetParam().pixelRatio;
    }

    static void ExpectTwips(const QWidget& widget, int width, int height) {
        // One widget pixel of tolerance, which is two device pixels where the ratio is 2.
        const double slack = GetParam().pixelRatio;
        EXPECT_NEAR(Device(widget).width(), Expected(width, GetParam()), slack)
            << widget.objectName().toStdString();
        EXPECT_NEAR(Device(widget).height(), Expected(height, GetParam()), slack)
            << widget.objectName().toStdString();
    }
};

TEST_P(ScreenResolutionTest, DialogsTakeTheirDrawnSizeInInches) {
    GetInfoForm prompt("Enter a new topic: ", "Quorvel - Change Topic", "", std::nullopt,
                       main.get());
    // On the plain screen a pixel is 15 twips, so this is 401 by 73.
    ExpectTwips(prompt, 6015, 1095);
    const QWidget* box = prompt.findChild<QWidget*>("BoxText");
    ASSERT_NE(box, nullptr);
    ExpectTwips(*box, 4455, 375);

    AboutForm about(MakeAboutTexts(state), main.get());
    // Only the height is compared: 2535 twips are 169 pixels at 96 dpi and 211 at 120.
    EXPECT_NEAR(Device(about).height(), Expected(2535, GetParam()), GetParam().pixelRatio);
    const QWidget* ok = about.findChild<QWidget*>("Cmd_OK");
    ASSERT_NE(ok, nullptr);
    ExpectTwips(*ok, 1095, 375);

    FontsForm fonts(*main, *windows);
    const QWidget* panel = fonts.findChild<QWidget*>("PnlFonts_0");
    ASSERT_NE(panel, nullptr);
    ExpectTwips(*panel, 2895, 1095);

    HelpForm help(main.get());
    ExpectTwips(help, 9600, 8400);
}

TEST_P(ScreenResolutionTest, AChannelWindowOpensAtItsDrawnWidth) {
    std::string dirName;
    std::string name = "Lobby Talk";
    EXPECT_TRUE(WindowOpened(JoinChannel(state.dataDir, dirName, name, port, *main)));
    std::vector<ChatForm*> forms = windows->Forms();
    ASSERT_EQ(forms.size(), 1U);
    // At 144 dpi 7455 twips come to exactly 745.5 pixels, which lround takes up to 746. The
    // tolerance also admits a form that rounds the half down.
    EXPECT_NEAR(Device(*forms.front()).width(), Expected(7455, GetParam()), GetParam().pixelRatio);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenResolutionTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so the screen names have no spaces or signs.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorvel
