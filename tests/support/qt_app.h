#pragma once

// One QApplication for the whole of a widget test program, made before the
// first test and gone after the last. Include it once per test program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "tests/support/forget_window_places.h"

namespace quorvel::test {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static std::string name = "quorvel_ui_test";
        static std::array<char*, 2> argv{name.data(), nullptr};
        // The person's own settings and history of the windows under test go
        // to a directory of this run, never to the account's real ones.
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", (m_home->path() + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_home->path() + "/data").toLocal8Bit());
        m_app = std::make_unique<QApplication>(argc, argv.data());
    }
    void TearDown() override {
        m_app.reset();
        m_home.reset();
    }

  private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QApplication> m_app;
};

inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs act once, on the next turn of whatever event loop is running: the one
// a modal dialog spins while the test waits for it. The timer belongs to the
// application until it fires, so the static analyser sees who frees it; a
// functor handed to QTimer::singleShot goes where it cannot look.
inline void RunSoon(std::function<void()> act) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
        timer->deleteLater();
        act();
    });
    timer->start(0);
}

}  // namespace quorvel::test
