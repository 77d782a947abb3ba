// The window's language: the classic Chinese texts under a Chinese locale, English under any
// other, Qt's own buttons in the locale's language; and the locale taken from the user's
// environment as the program starts.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../platform/QtTestSupport.h"
#include "TestFiles.h"
#include "app/Language.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "io/Error.h"
#include "picture/DecodeResult.h"
#include "platform/Commands.h"
#include "platform/Runtime.h"
#include "platform/ShownText.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"

// Checks the texts of the real window, its message box and its error reasons under different
// locales. The tests in this process choose a language with useLanguageOf, then load the window or
// show the text, and compare what a user would read. That choice is shared by the whole process,
// so it has to be made before the texts are produced, and the fixture puts the Chinese one back
// afterwards. The environment test starts this same test binary again as a child with other locale
// variables and reads the button texts from its standard output.
extern char** environ;

namespace vantrel::app {
namespace {

// The texts a user reads: the two buttons and the window menu.
struct WindowTexts {
    std::string open, save;
    QStringList menu;
};

// Loads the real window in a portable folder of its own and reads its texts.
WindowTexts loadedWindowTexts() {
    const testfiles::ScratchFolder folder("vantrel-language");
    platform::setRunDirectoryForTesting(folder.path().string());
    // The locale test comes through here once per case in one process, so each call begins from a
    // reset platform and leaves one behind.
    platform::resetPlatformForTesting();
    platform::setUpPlatform(mainWindowForm(), programTables());
    platform::loadStartupWindow();
    WindowTexts texts;
    // A missing widget, or one that is not a button, reads as "(none)", so the comparison fails
    // with a message rather than on a null pointer.
    auto text = [](std::string_view name) {
        auto* button =
            dynamic_cast<QAbstractButton*>(platform::componentWidgetForTesting(kMainWindowName, name));
        return button ? button->text().toStdString() : std::string("(none)");
    };
    texts.open = text("按钮_打开图片");
    texts.save = text("按钮_保存");
    if (auto* frame =
            dynamic_cast<platform::WindowWidget*>(platform::windowWidgetForTesting(kMainWindowName)))
        for (const QAction* action : frame->systemMenu()->actions())
            if (!action->isSeparator()) texts.menu.push_back(action->text());
    // The texts are held by value by now, so they outlive the window.
    platform::resetPlatformForTesting();
    platform::setRunDirectoryForTesting("");
    return texts;
}

// The message after a save, as the box shows it, with the text of its button.
std::string savedMessage() {
    std::string seen;
    // Set up ahead of ShowMessage, since the handler has to read and answer the box while it is
    // up. It writes into the local `seen`, which is read once ShowMessage has returned.
    testing::whenShown<QMessageBox>([&seen](QMessageBox* box) {
        // The button's text goes last, after describeBox's own fields:
        // "Information|Saved!|icon0|accept" becomes "Information|Saved!|icon0|accept|OK".
        seen = testing::describeBox(box) + "|" + box->buttons().front()->text().toStdString();
        box->buttons().front()->click();
    });
    platform::ShowMessage("生成成功!", platform::kMessageOk);
    return seen;
}

// Looks for the file by its exact name, for example qtbase_zh_CN.qm for "zh_CN".
bool qtHasTranslationsFor(const char* language) {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        .exists(QStringLiteral("qtbase_%1.qm").arg(QLatin1String(language)));
}

// GoogleTest runs TearDown after a failed or skipped test too, so an early exit does not leak its
// language into the next test.
class LanguageTest : public ::testing::Test {
protected:
    // Back to the classic texts alone, as every other test of the program sees them.
    void TearDown() override { useLanguageOf(QLocale(QLocale::Chinese, QLocale::China)); }
};

TEST_F(LanguageTest, ChineseLocalesGetTheClassicTextsAndEveryOtherLocaleEnglish) {
    struct Case {
        const char* locale;
        WindowTexts expected;
    };
    const WindowTexts classic{
        "打开图片", "保存", {"移动(&M)", "画质", "紧凑文件", "适应方式", "尺寸", "速度", "徽章", "关闭(&C)"}};
    const WindowTexts english{
        "Open picture",
        "Save",
        {"&Move", "Quality", "Compact file", "Fit", "Size", "Speed", "Badge", "&Close"}};
    // Traditional Chinese locales expect the same simplified texts as zh_CN, and the plain "C"
    // locale counts as English.
    const Case cases[] = {
        {"zh_CN", classic}, {"zh_TW", classic}, {"zh_SG", classic}, {"en_US", english},
        {"en_GB", english}, {"de_DE", english}, {"ja_JP", english}, {"C", english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        useLanguageOf(QLocale(QString::fromLatin1(c.locale)));
        const WindowTexts seen = loadedWindowTexts();
        EXPECT_EQ(seen.open, c.expected.open);
        EXPECT_EQ(seen.save, c.expected.save);
        EXPECT_EQ(seen.menu, c.expected.menu);
    }
}

TEST_F(LanguageTest, MessagesAndRunTimeErrorsFollowAndQtsOwnButtonsSpeakTheSameLanguage) {
    useLanguageOf(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(savedMessage(), "Information|Saved!|icon0|accept|OK");
    EXPECT_EQ(
        platform::composeRuntimeErrorReport(6, platform::runtimeErrorText(6)),
        "Run-time error!\r\n\r\nError code: 6\r\n\r\nError: The stack was found damaged after calling a "
        "library function\r\n");

    useLanguageOf(QLocale(QStringLiteral("zh_CN")));
    // The skip ends the test here, so the English checks above still count on a machine without
    // the translations.
    if (!qtHasTranslationsFor("zh_CN"))
        GTEST_SKIP() << "Qt's translations (qt6-translations-l10n) are missing";
    // The classic texts, and Qt's OK button in Chinese from Qt's own translations.
    EXPECT_EQ(savedMessage(), "信息：|生成成功!|icon0|accept|确定");
    EXPECT_EQ(platform::composeRuntimeErrorReport(6, platform::runtimeErrorText(6)),
              "运行时出错!\r\n\r\n错误代码：6\r\n\r\n错误信息：调用DLL命令后发现堆栈错误\r\n");
}

TEST_F(LanguageTest, EveryReasonReadsInTheWindowsLanguage) {
    // A decoder's reason was written in English, the composer's in the classic Chinese: each
    // shows in the window's language, and a path as it is.
    const io::Error decoder = picture::decodeError(picture::DecodeCause::JpegScanCut);
    // The file name fills the outer cause and the second cause follows it as the reason, which
    // gives "SkinH.She: it belongs to another user".
    const io::Error composer(io::Cause::NoFrames);
    const io::Error place =
        io::Error(io::Cause::InFile).with("SkinH.She").because(io::Cause::OtherUsersFolder);
    // The same three error objects are read in both languages, so the wording must be chosen when
    // a reason is shown, not when the error is made.
    useLanguageOf(QLocale(QStringLiteral("zh_CN")));
    EXPECT_EQ(platform::shownReason(decoder), "JPEG 数据在扫描中途结束");
    EXPECT_EQ(platform::shownReason(composer), "还没有加入任何图片");
    EXPECT_EQ(platform::shownReason(place), "SkinH.She：它属于另一个用户");
    useLanguageOf(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(platform::shownReason(decoder), "JPEG data ends inside a scan");
    EXPECT_EQ(platform::shownReason(composer), "no frame was added");
    EXPECT_EQ(platform::shownReason(place), "SkinH.She: it belongs to another user");
}

// ---- the locale as the program takes it from its environment at start ----

// The child: takes the language as main() does and prints the buttons' texts.
TEST(LanguageChild, DISABLED_PrintsTheTextsOfItsEnvironmentsLanguage) {
    // The DISABLED_ prefix keeps this out of ordinary runs, and the variable keeps it out of a run
    // that includes disabled tests.
    if (!std::getenv("VANTREL_LANGUAGE_CHILD")) GTEST_SKIP() << "run by LanguageFromEnvironment only";
    useLanguageOf(messagesLocale());
    const WindowTexts seen = loadedWindowTexts();
    // The "texts=" mark lets the parent find this line among GoogleTest's own output.
    std::printf("texts=%s|%s\n", seen.open.c_str(), seen.save.c_str());
}

std::string childTexts(const std::vector<std::string>& variables) {
    std::vector<std::string> environment{"VANTREL_LANGUAGE_CHILD=1"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        bool locale = false;
        // Each name ends in "=", so "LANG=" does not match LANGUAGE, which needs its own entry.
        // The caller's locale must not reach the child, or the case without variables would depend
        // on the machine.
        for (const char* name : {"LANG=", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="})
            locale = locale || variable.starts_with(name);
        if (!locale) environment.emplace_back(variable);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    // These pointers lead into the strings of `environment`, which must not change or go away
    // before the spawn.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string all = "--gtest_also_run_disabled_tests";
    std::string filter = "--gtest_filter=LanguageChild.*";
    char* argv[] = {self.data(), all.data(), filter.data(), nullptr};
    int ends[2];
    if (::pipe(ends) != 0) return "(no pipe)";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end; its standard error stays the
    // parent's.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    pid_t pid = -1;
    // posix_spawn returns its error number. It is checked only after both pipe ends are closed, so
    // a failed start leaks no descriptor.
    const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    std::string output;
    char buffer[4096];
    // Reads until end of file, which comes only because the parent has closed its own write end.
    // Waiting for the child first could hang both if its output filled the pipe.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    if (spawned != 0) return "(not started)";
    ::waitpid(pid, nullptr, 0);
    // For "texts=Open picture|Save" and a newline at 23, the mark is at 0 and its length is 6, so
    // 23 - 0 - 6 = 17 characters remain: "Open picture|Save". Without the mark the whole output is
    // returned, so the failed comparison shows what the child printed.
    const auto at = output.find("texts=");
    return at == std::string::npos ? output : output.substr(at + 6, output.find('\n', at) - at - 6);
}

TEST(LanguageFromEnvironment, TheLocaleVariablesChooseTheLanguageInTheirOrder) {
    struct Case {
        std::vector<std::string> variables;
        const char* expected;
    };
    // LC_ALL and LC_MESSAGES each win over LANG, and so does the LANGUAGE list. With no variable
    // at all the texts are English.
    const Case cases[] = {
        {{"LANG=zh_CN.UTF-8"}, "打开图片|保存"},
        {{"LANG=en_US.UTF-8"}, "Open picture|Save"},
        {{"LANG=C"}, "Open picture|Save"},
        {{}, "Open picture|Save"},
        {{"LANG=zh_CN.UTF-8", "LC_ALL=en_US.UTF-8"}, "Open picture|Save"},
        {{"LANG=en_US.UTF-8", "LC_MESSAGES=zh_TW.UTF-8"}, "打开图片|保存"},
        {{"LANG=en_US.UTF-8", "LANGUAGE=zh_CN:en"}, "打开图片|保存"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& variable : c.variables) name += variable + " ";
        EXPECT_EQ(childTexts(c.variables), c.expected) << name;
    }
}

}  // namespace
}  // namespace vantrel::app
