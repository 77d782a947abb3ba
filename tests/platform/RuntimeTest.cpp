// Event dispatch, the run-time error report and the end of the program. The cases that end
// the process run in a child process (death tests) and report what they saw on stderr.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "QtTestSupport.h"
#include "TestForm.h"
#include "platform/Commands.h"
#include "platform/Components.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"
#include "platform/WindowBuilder.h"

namespace vantrel::platform {
namespace {

using testing::kTestForm;
using testing::kTestWindow;
using testing::onClicked;
using testing::onCreated;
using testing::对话框;
using testing::测试窗口;
using testing::画板;

// Each test starts from a freshly set up platform with the form parsed but no window loaded. The
// tests call loadStartupWindow themselves, so they can put a handler into onCreated before the
// window is built.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPlatformForTesting();
        onCreated = {};
        onClicked = {};
        setUpPlatform(kTestForm, testing::testTables());
    }
    void TearDown() override {
        resetPlatformForTesting();
        // Some tests store handlers that capture their local variables by reference. Emptying both
        // here keeps a later event from calling one after those locals are gone.
        onCreated = {};
        onClicked = {};
    }
    // Looks the button up anew on every call, so it follows the currently loaded window. The
    // callers dereference the result without a check and therefore need the window to be loaded
    // first.
    static QPushButton* button() {
        return qobject_cast<QPushButton*>(componentWidgetForTesting(kTestWindow, "按钮"));
    }
    static QWidget* window() { return windowWidgetForTesting(kTestWindow); }
};

// The report is a heading, then a code line if the code is not 0, then a message line if the text
// is not empty. A negative code counts as a code: -7 with no text gives the heading and the code
// line alone.
TEST(RuntimeErrorReport, IsComposedPieceByPiece) {
    EXPECT_EQ(composeRuntimeErrorReport(6, runtimeErrorText(6)),
              "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n");
    EXPECT_EQ(composeRuntimeErrorReport(0, kStartupWindowFailed),
              "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
    EXPECT_EQ(composeRuntimeErrorReport(0, ""), "运行时出错!\r\n\r\n");
    EXPECT_EQ(composeRuntimeErrorReport(-7, ""), "运行时出错!\r\n\r\n错误代码：-7\r\n\r\n");
    EXPECT_EQ(runtimeErrorText(1), "数组成员引用下标超出定义范围");
    EXPECT_EQ(runtimeErrorText(4), "数组成员引用下标必须大于等于1");
    // A code without a text of its own yields the empty string, which makes the composer drop the
    // message line.
    EXPECT_EQ(runtimeErrorText(2), "");
}

// These are globals so that the click handler, the exit hook, the clean-up step and the box check
// share them. Each death-test child is a fresh copy of the program, so both start unset there.
int gClicks = 0;
bool gExitHookRan = false;

// In the child: when the error box shows, checks it against `expected`, clicks the window's
// button (no handler may run) and presses OK. The clean-up step reports the exit hook.
void expectBoxThenOk(std::string expected) {
    // Prints the flag as it stands when the clean-up runs. On the error path the expected value is
    // 0, meaning that the exit hook had not run by then.
    addCleanupStep([] { std::fprintf(stderr, "cleanup exit-hook-ran=%d\n", gExitHookRan ? 1 : 0); });
    setExitHook([] { gExitHookRan = true; });
    // Must be armed before the error is raised, because the box blocks in its own event loop and
    // only this polling timer can answer it. The text is captured by value since the step runs
    // after this function has returned.
    testing::whenShown<QMessageBox>([expected](QMessageBox* box) {
        const std::string seen = testing::describeBox(box);
        std::fprintf(stderr, seen == expected ? "BOX-OK\n" : "BOX-MISMATCH %s\n", seen.c_str());
        std::fprintf(stderr, "owner=%d modal=%d\n", box->parentWidget() != nullptr, box->isModal() ? 1 : 0);
        // In the tests that close the window first there may be nothing to click. The handler line
        // is then left out, which is why those tests match the BOX-OK line alone.
        if (QWidget* window = windowWidgetForTesting(kTestWindow)) {
            auto* target = window->findChild<QPushButton*>();
            // The handler that raised the error has already counted itself, so only the difference
            // matters: 1 before and 1 after gives 0. The click is delivered synchronously, so a
            // handler that ran would show in the count at once.
            const int before = gClicks;
            if (target) target->click();
            std::fprintf(stderr, "handlers-during-box=%d\n", gClicks - before);
        }
        // Pressing OK lets the blocked error report go on to end the process, so everything to be
        // reported is printed before it.
        box->button(QMessageBox::Ok)->click();
    });
}

TEST_F(RuntimeTest, ErrorInACommandShowsTheBoxRunsNoHandlerAndEndsWith255) {
    struct Case {
        int code;
        const char* text;  // nullptr: the text that belongs to the code
        const char* shown;
    };
    // The first case takes the text from the code, the second has a text and no code, and the
    // third has neither and leaves only the heading.
    const Case cases[] = {
        {6, nullptr,
         "错误|运行时出错!\\n\\n错误代码：6\\n\\n错误信息：调用DLL命令后发现堆栈错误\\n|icon3|accept"},
        {0, "载入启动窗口失败", "错误|运行时出错!\\n\\n错误信息：载入启动窗口失败\\n|icon3|accept"},
        {0, "", "错误|运行时出错!\\n\\n|icon3|accept"},
    };
    for (const Case& c : cases) {
        // The lines must follow one another exactly as in the pattern: box check, owner and
        // modality, handler count, clean-up. If the error call returned, the child would end with
        // status 1 instead and fail the check.
        EXPECT_EXIT(
            {
                loadStartupWindow();
                onClicked = [c] {
                    ++gClicks;
                    if (c.text) raiseRuntimeError(c.code, c.text);
                    RaiseRuntimeError(c.code);
                };
                expectBoxThenOk(c.shown);
                QTimer::singleShot(0, [] { button()->click(); });
                runMessageLoop();
                std::exit(1);  // not reached
            },
            ::testing::ExitedWithCode(kRuntimeErrorStatus),
            "BOX-OK\nowner=0 modal=0\nhandlers-during-box=0\ncleanup exit-hook-ran=0")
            << c.code << " " << (c.text ? c.text : "");
    }
}

TEST_F(RuntimeTest, OperationsAfterTheWindowIsGoneAreRuntimeErrors) {
    // Reading or writing a property reports one message and calling a method reports another, so
    // each case below names the one it expects.
    const std::string property = "错误|运行时出错!\\n\\n错误信息：指定窗口尚未载入\\n|icon3|accept";
    const std::string method =
        "错误|运行时出错!\\n\\n错误信息：指定窗口或窗口组件不存在或尚未载入\\n|icon3|accept";
    struct Case {
        const char* what;
        void (*operation)();
        std::string shown;
    };
    const Case cases[] = {
        {"write BackgroundPicture", [] { 画板.SetBackgroundPicture({}); }, property},
        {"read BackgroundPicture", [] { (void)画板.BackgroundPicture(); }, property},
        {"read FileName", [] { (void)对话框.FileName(); }, property},
        {"write DialogType", [] { 对话框.SetDialogType(1); }, property},
        {"Erase", [] { 画板.Erase(); }, method},
        {"DrawPicture", [] { 画板.DrawPicture(0, 0, 0); }, method},
        {"Snapshot", [] { (void)画板.Snapshot(); }, method},
        {"Show", [] { (void)对话框.Show(); }, method},
        {"WindowHandle", [] { (void)测试窗口.WindowHandle(); }, method},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                loadStartupWindow();
                expectBoxThenOk(c.shown);
                window()->close();
                c.operation();
                std::exit(1);
            },
            ::testing::ExitedWithCode(kRuntimeErrorStatus), "BOX-OK\n")
            << c.what;
    }
}

TEST_F(RuntimeTest, ClosingTheWindowWhileACommandWaitsFailsAtItsNextOperation) {
    EXPECT_EXIT(
        {
            loadStartupWindow();
            expectBoxThenOk("错误|运行时出错!\\n\\n错误信息：指定窗口尚未载入\\n|icon3|accept");
            onClicked = [] {
                // Succeeds because the window is still open. Had it failed, the box would carry
                // the message for methods and the comparison would print BOX-MISMATCH.
                画板.Erase();
                // The zero timer cannot fire inside this handler until Delay processes events, so
                // the window closes in the middle of the command.
                QTimer::singleShot(0, [] { window()->close(); });
                Delay(50);  // the window closes in here; the loop is told to end
                // The first operation after the close has to raise the error. The box must still
                // open and answer its OK button although the main loop was told to end.
                画板.SetBackgroundPicture({});
                std::fprintf(stderr, "went on\n");
            };
            QTimer::singleShot(0, [] { button()->click(); });
            runMessageLoop();
            std::exit(1);
        },
        ::testing::ExitedWithCode(kRuntimeErrorStatus), "BOX-OK\n");
}

// The pattern fixes the order: the message loop returns first, and the hook's line comes after it,
// from endProgram. The status given to endProgram comes back as its result and becomes the exit
// status.
TEST_F(RuntimeTest, EscEndsTheProgramWithStatusZeroAndTheExitHookRunsOnce) {
    EXPECT_EXIT(
        {
            loadStartupWindow();
            setExitHook([] { std::fprintf(stderr, "exit hook\n"); });
            QTimer::singleShot(0, [] { QTest::keyClick(button(), Qt::Key_Escape); });
            runMessageLoop();
            std::fprintf(stderr, "loop returned\n");
            const int status = endProgram(0);
            endProgram(status);  // a second clean-up finds no hook to run
            std::exit(status);
        },
        ::testing::ExitedWithCode(0), "loop returned\nexit hook\n");
}

TEST_F(RuntimeTest, NoHandlerRunsDuringTheCleanUp) {
    loadStartupWindow();
    static int clicks = 0;
    onClicked = [] { ++clicks; };
    // Static, so that the lambdas can reach it without capturing. The hook and the clean-up step
    // dereference it unchecked, so both rely on the button still existing when they run.
    static QPointer<QPushButton> target;
    target = button();
    setExitHook([] { target->click(); });
    addCleanupStep([] { target->click(); });
    EXPECT_EQ(endProgram(0), 0);
    EXPECT_EQ(clicks, 0);
}

// The fixture has already set up a good form, so the child resets the platform before trying the
// damaged one. The pattern is a regular expression: the bar is escaped, and the doubled
// backslashes match the visible backslash and n that describeBox writes for a line break.
TEST_F(RuntimeTest, DamagedFormDataIsARuntimeErrorAtSetUp) {
    EXPECT_EXIT(
        {
            resetPlatformForTesting();
            testing::whenShown<QMessageBox>([](QMessageBox* box) {
                std::fprintf(stderr, "BOX %s\n", testing::describeBox(box).c_str());
                box->button(QMessageBox::Ok)->click();
            });
            setUpPlatform("vantrel-form 1\nwindow\n", testing::testTables());
            std::exit(1);
        },
        ::testing::ExitedWithCode(kRuntimeErrorStatus),
        "BOX 错误\\|运行时出错!\\\\n\\\\n错误信息：载入窗口模板数据段出错!");
}

// The switch is thrown after the reset and before the set-up. Should the set-up return, "went on"
// is printed and status 1 fails the check.
TEST_F(RuntimeTest, AnUnknownProgramFolderIsARuntimeErrorAtSetUpBeforeAnythingIsWritten) {
    // Without /proc (or with a program path longer than PATH_MAX) the folder would be the
    // empty text, which stands for "/": the set-up stops instead of writing or loading there.
    EXPECT_EXIT(
        {
            resetPlatformForTesting();
            setRunDirectoryUnknownForTesting(true);
            EXPECT_FALSE(runDirectoryIfKnown());
            testing::whenShown<QMessageBox>([](QMessageBox* box) {
                std::fprintf(stderr, "BOX %s\n", testing::describeBox(box).c_str());
                box->button(QMessageBox::Ok)->click();
            });
            setUpPlatform(kTestForm, testing::testTables());
            std::fprintf(stderr, "went on\n");
            std::exit(1);
        },
        ::testing::ExitedWithCode(kRuntimeErrorStatus),
        "BOX 错误\\|运行时出错!\\\\n\\\\n错误信息：找不到程序所在的文件夹");
}

TEST(BuildWindow, AComponentWhoseParentIsMissingLeavesNoWindowBehind) {
    // The form reader refuses such a form; built from a description by hand, it fails whole.
    WindowDescription description;
    description.name = "w";
    description.width = 100;
    description.height = 80;
    ComponentDescription button;
    button.name = "b";
    button.type = ComponentType::Button;
    button.parent = "missing";
    description.components.push_back(button);
    // The list of top-level widgets includes hidden ones, so a half-built window left behind would
    // raise the count by one even though it was never shown.
    const qsizetype before = QApplication::topLevelWidgets().size();
    EXPECT_EQ(buildWindow(description, ProgramTables{}, 1), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(RuntimeTest, CreatedEventRunsOnceWhileTheWindowIsHidden) {
    int runs = 0;
    // Starts as true so that a handler that never ran cannot pass for one that ran while the
    // window was hidden.
    bool visibleDuringRun = true;
    onCreated = [&] {
        ++runs;
        visibleDuringRun = window()->isVisible();
    };
    loadStartupWindow();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(visibleDuringRun);
    EXPECT_TRUE(window()->isVisible());
}

// Return and Enter are separate key codes, the main key and the keypad one, so both are tried. The
// mouse click at the end proves that the handler is connected, without which the count of 0 would
// say nothing.
TEST_F(RuntimeTest, ButtonClickRunsItsHandlerButEnterDoesNothing) {
    loadStartupWindow();
    int clicks = 0;
    onClicked = [&] { ++clicks; };
    button()->setFocus();
    QTest::keyClick(button(), Qt::Key_Return);
    QTest::keyClick(button(), Qt::Key_Enter);
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(window(), nullptr);
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// The handle must be non-zero and stay the same from call to call while the window lives.
TEST_F(RuntimeTest, WindowHandleNamesTheWindow) {
    loadStartupWindow();
    EXPECT_NE(测试窗口.WindowHandle(), 0);
    EXPECT_EQ(测试窗口.WindowHandle(), 测试窗口.WindowHandle());
}

}  // namespace
}  // namespace vantrel::platform
