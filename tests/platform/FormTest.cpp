// The form loader: a good form read field by field, damaged ones refused with the line.
#include <gtest/gtest.h>

#include <string>

#include "TestForm.h"
#include "platform/Form.h"

namespace vantrel::platform {
namespace {

// Runs parseForm over the shared test form and over damaged variants of it. The intact form must
// give a window description whose fields match the text. Each variant, made by replaced() or by
// adding text, must give no window and an error containing the expected words. The vocabulary here
// is shared by the tests: it lists the handler names and then the resource names a form may refer
// to, so "Nobody" and "NONE" are refused below.
const FormVocabulary kVocabulary{{"Created", "Clicked"}, {"ICON"}};

TEST(Form, ReadsEveryPartOfAGoodForm) {
    const FormParseResult parsed = parseForm(testing::kTestForm, kVocabulary);
    // Stops the test here on a refused form, since the next line dereferences the optional window;
    // the parser's message is printed with the failure.
    ASSERT_TRUE(parsed.window) << parsed.error;
    const WindowDescription& window = *parsed.window;
    EXPECT_EQ(window.name, "测试窗口");
    EXPECT_EQ(window.caption, "测试 \"窗口\"");
    EXPECT_EQ(window.width, 300);
    EXPECT_EQ(window.height, 200);
    EXPECT_EQ(window.backColor, 0xFF000000u);
    ASSERT_EQ(window.events.size(), 1u);
    EXPECT_EQ(window.events[0].handler, "Created");

    ASSERT_EQ(window.components.size(), 3u);
    const ComponentDescription& button = window.components[0];
    EXPECT_EQ(button.type, ComponentType::Button);
    EXPECT_EQ(button.parent, "");
    // Compares the four numbers as one array, so a mismatch such as width and height exchanged
    // fails as a single check.
    EXPECT_EQ((std::array{button.left, button.top, button.width, button.height}),
              (std::array{10, 10, 80, 30}));
    EXPECT_EQ(button.tabStop, Switch::On);
    EXPECT_EQ(button.caption, "按钮");
    ASSERT_EQ(button.events.size(), 1u);
    EXPECT_EQ(button.events[0].handler, "Clicked");

    const ComponentDescription& panel = window.components[1];
    EXPECT_EQ(panel.type, ComponentType::DrawPanel);
    EXPECT_EQ(panel.backColor, 0x00FF0000u);
    EXPECT_EQ(panel.backgroundMode, 1);

    const ComponentDescription& dialog = window.components[2];
    EXPECT_EQ(dialog.type, ComponentType::CommonDlg);
    EXPECT_EQ(dialog.visible, Switch::Off);
    EXPECT_EQ(dialog.fileMustExist, Switch::On);
}

// Replaces only the first occurrence, in a copy of the text. If `from` is absent, the failure is
// recorded and the text comes back unchanged, so a case that no longer fits the test form is
// reported instead of passing unnoticed.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Form, RefusesDamagedForms) {
    const std::string good(testing::kTestForm);
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // a part of the message
    };
    // A pattern must be long enough to hit the right component first. The parent cases include
    // "position 100" to pass over the button, which has the same parent but stands at 10 10. The
    // zero byte is given with an explicit length of 1, because a plain "\0" literal would convert
    // to an empty string.
    const Case cases[] = {
        {"empty", "", "line 1: expected the header"},
        {"no header", replaced(good, "vantrel-form 1", ""), "expected the header"},
        {"other version", replaced(good, "vantrel-form 1", "vantrel-form 2"), "expected the header"},
        {"no window", "vantrel-form 1\n", "no window"},
        {"unterminated quote", replaced(good, "\"按钮\"", "\"按钮"), "line 23: unterminated quote"},
        {"bad escape", replaced(good, "\\\"窗口", "\\n窗口"), "unterminated quote"},
        {"unknown keyword", replaced(good, "    border fixed", "    border fancy"), "expected \"fixed\""},
        {"bad number", replaced(good, "size 300 200", "size 300 2x0"), "line 5: bad number"},
        {"negative size", replaced(good, "size 80 30", "size -80 30"), "bad number"},
        {"huge position", replaced(good, "position 10 10", "position 99999999999 10"), "bad number"},
        {"missing value", replaced(good, "size 300 200", "size 300"), "takes 2 value(s)"},
        {"setting twice", replaced(good, "    visible on\n", "    visible on\n    visible off\n"),
         "given twice"},
        {"missing setting", replaced(good, "    caption \"按钮\"\n", ""), "missing \"caption\""},
        {"bad colour", replaced(good, "0x00FF0000", "0x12FF0000"), "bad colour"},
        {"unknown type", replaced(good, "DrawPanel", "Slider"), "unknown component type"},
        {"setting of another type", replaced(good, "    background-mode 1", "    caption \"x\""),
         "unknown setting \"caption\""},
        {"unknown handler", replaced(good, "event 0 Clicked", "event 0 Nobody"), "unknown handler"},
        {"event the type lacks", replaced(good, "event 0 Clicked", "event 3 Clicked"), "no such event"},
        {"unknown resource", replaced(good, "icon ICON", "icon NONE"), "unknown resource"},
        {"duplicate name", replaced(good, "component 画板 DrawPanel", "component 按钮 DrawPanel"),
         "listed twice"},
        {"unknown parent",
         replaced(good, "    parent window\n    position 100", "    parent 别处\n    position 100"),
         "unknown parent"},
        {"parent that holds nothing",
         replaced(good, "    parent window\n    position 100", "    parent 按钮\n    position 100"),
         "cannot hold components"},
        {"second window", good + "window 又一个\n", "one window"},
        {"not UTF-8", replaced(good, "测试 ", "\xff\xfe"), "not UTF-8"},
        {"zero byte", replaced(good, "测试 ", std::string_view("\0", 1)), "zero byte"},
    };
    for (const Case& c : cases) {
        const FormParseResult parsed = parseForm(c.text, kVocabulary);
        EXPECT_FALSE(parsed.window) << c.what;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.what << ": " << parsed.error;
    }
}

TEST(Form, RefusesParentLoops) {
    // Built from the good form: two picture boxes that hold each other.
    std::string text(testing::kTestForm);
    const std::string box = R"(component 甲 PicBox
    parent 乙
    position 0 0
    size 1 1
    visible on
    tab-stop off
    tab-order 0
    border none
    back-color 0xFF000000
    display-mode 0
)";
    std::string other = box;
    // Turns the copy into the opposite box. The first 甲 is the component's name and becomes 乙. The
    // newline in the next search then skips that name, which is followed by a space, and finds the
    // parent line. The result is 乙 with parent 甲.
    other.replace(other.find("甲"), std::string("甲").size(), "乙");
    other.replace(other.find("乙\n"), std::string("乙").size(), "甲");
    // The first box names a parent that is listed only after it, and the expected error is the
    // loop, not an unknown parent.
    const FormParseResult parsed = parseForm(text + box + other, kVocabulary);
    EXPECT_FALSE(parsed.window);
    EXPECT_NE(parsed.error.find("loop"), std::string::npos) << parsed.error;
}

}  // namespace
}  // namespace vantrel::platform
