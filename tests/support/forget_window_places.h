#pragma once

// Every widget test starts with no window places stored.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

namespace quorvel::test {

// The windows remember their places when they close, and the tests of one
// program share the settings directory: every test starts with none stored,
// so a window opens where it would on a first start, whatever ran before.
class ForgetWindowPlaces : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo& /*test*/) override {
        const QString directory =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // The name frame/ui/chat_mdi_form_tray.cpp gives the file.
        if (!directory.isEmpty()) QFile::remove(directory + "/windows.ini");
    }
};

inline const bool kForgetWindowPlaces = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetWindowPlaces);
    return true;
}();

}  // namespace quorvel::test
