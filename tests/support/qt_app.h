#pragma once

// One QApplication for the whole of a widget test program, made before the
// first test and gone after the last. Include it once per test program.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace quorvel::test {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "quorvel_ui_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

  private:
    std::unique_ptr<QApplication> m_app;
};

inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace quorvel::test
