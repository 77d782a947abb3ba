#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

namespace vantrel::testing {

std::string describeBox(const QMessageBox* box) {
    std::string buttons;
    for (const QAbstractButton* button : box->buttons()) {
        if (!buttons.empty()) buttons += ",";
        buttons += box->buttonRole(const_cast<QAbstractButton*>(button)) == QMessageBox::AcceptRole ? "accept"
                                                                                                    : "other";
    }
    QString text = box->text();
    text.replace(u'\n', QStringLiteral("\\n"));
    return (box->windowTitle() + u'|' + text).toStdString() + "|icon" + std::to_string(box->icon()) + "|" +
           buttons;
}

namespace {

// The application lives as long as the test program; death-test children make their own.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Death tests run in a fresh copy of the test program, never in a fork of one with
        // Qt already running. Set here, after every flag has its default.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        static int argc = 1;
        static char name[] = "vantrel-tests";
        static char* argv[] = {name, nullptr};
        m_application = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }

private:
    QApplication* m_application = nullptr;  // never deleted: windows may outlive a test
};

// The death-test style is set in SetUp, not here: GoogleTest's flags are globals of its
// own library, and one set during static initialisation may be set before it is
// constructed (the constructor then overwrites it, and the text set first leaks).
[[maybe_unused]] const bool kRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return true;
}();

}  // namespace

}  // namespace vantrel::testing
