// The host side of the skin component: the version check of the exported table, the checks
// on what a skin hands in, and the frame and buttons drawn in a skin's look.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <array>
#include <cstring>
#include <functional>

#include "QtTestSupport.h"
#include "TestForm.h"
#include "platform/DrawPanelWidget.h"
#include "platform/FrameLook.h"
#include "platform/PicBoxWidget.h"
#include "platform/PushButton.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"
#include "skin/SampleSkin.h"
#include "skin/SkinHost.h"

// Declared with C linkage so that the symbol keeps its plain name and dlsym can find it. The
// untyped result has to be cast to the table type that belongs to the requested version.
extern "C" const void* vantrel_skin_host(std::uint32_t version);

namespace vantrel::platform {
namespace {

// Splits 0xRRGGBB into its channels: 0x4060A0 gives 64, 96 and 160. Red is not masked, so the top
// byte must be zero.
QColor colour(std::uint32_t rgb) {
    return QColor(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Dereferences the answer unchecked, so the version constant must be one that the program accepts.
const VantrelSkinHostV1& host() {
    return *static_cast<const VantrelSkinHostV1*>(vantrel_skin_host(VANTREL_SKIN_HOST_VERSION));
}

TEST(SkinHost, IsExportedAndAnswersOnlyTheVersionItKnows) {
    // What the library finds: the program's own symbol.
    EXPECT_EQ(::dlsym(RTLD_DEFAULT, VANTREL_SKIN_HOST_SYMBOL), reinterpret_cast<void*>(&vantrel_skin_host));
    // Versions on both sides of the known one and the largest possible value all get null, not the
    // nearest table.
    for (const std::uint32_t version : {0u, 2u, 0xFFFFFFFFu}) EXPECT_EQ(vantrel_skin_host(version), nullptr);
    const auto* table = static_cast<const VantrelSkinHostV1*>(vantrel_skin_host(1));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->version, 1u);
    EXPECT_EQ(table->size, sizeof(VantrelSkinHostV1));
    EXPECT_TRUE(table->setLook && table->setCaptionEffect);
}

// Loads the window and waits until it is exposed, since the tests read back drawn pixels. A failed
// wait is a fatal failure in SetUp, so the test body is then skipped.
class SkinHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPlatformForTesting();
        setUpPlatform(testing::kTestForm, testing::testTables());
        loadStartupWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    void TearDown() override { resetPlatformForTesting(); }
    static WindowWidget& window() {
        // Needs a loaded window, because the pointer is dereferenced before the cast. A window of
        // another class would throw std::bad_cast.
        return dynamic_cast<WindowWidget&>(*windowWidgetForTesting(testing::kTestWindow));
    }
};

TEST_F(SkinHostTest, ALookOutsideTheLimitsIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(VantrelSkinLook&)> damage;
    };
    // Every entry breaks one field of an otherwise valid look, so a refusal can be traced to that
    // field. The caption height is tried on both sides of its range, with 15 and 49.
    const Case cases[] = {
        {"a shorter table", [](VantrelSkinLook& l) { l.size = sizeof l - 4; }},
        {"caption too low", [](VantrelSkinLook& l) { l.captionHeight = 15; }},
        {"caption too high", [](VantrelSkinLook& l) { l.captionHeight = 49; }},
        {"no border", [](VantrelSkinLook& l) { l.borderWidth = 0; }},
        {"a negative icon", [](VantrelSkinLook& l) { l.iconSize = -1; }},
        {"close box too wide", [](VantrelSkinLook& l) { l.closeBoxWidth = 65; }},
        {"an unknown gradient", [](VantrelSkinLook& l) { l.captionGradient = 2; }},
        {"a colour with a top byte", [](VantrelSkinLook& l) { l.buttonText = 0x01000000; }},
    };
    for (const Case& c : cases) {
        VantrelSkinLook look = testing::sampleSkin();
        c.damage(look);
        EXPECT_EQ(host().setLook(&look), -1) << c.what;
        // A refused look must leave both copies alone: the one the open window draws with and the
        // one kept for the program.
        EXPECT_EQ(window().frameLook().captionHeight, FrameLook{}.captionHeight) << c.what;
        EXPECT_FALSE(programFrameLook().buttons) << c.what;
    }
    // A null look is an error here, unlike a null caption effect, which removes the effect and
    // succeeds.
    EXPECT_EQ(host().setLook(nullptr), -1);
}

TEST_F(SkinHostTest, ALookWithAnyColourOutOfRangeIsRefused) {
    // The sample's metrics are all small numbers and its colours all above 0xFFFF, so the
    // words above that are the thirty colours, each damaged in turn.
    const VantrelSkinLook sample = testing::sampleSkin();
    std::array<std::uint32_t, sizeof sample / 4> words{};
    // Copying the bytes is the defined way to view the structure as 32-bit words and, further
    // down, to turn the words back into a look. It relies on the structure's size being a multiple
    // of four.
    std::memcpy(words.data(), &sample, sizeof sample);
    int colours = 0;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] <= 0xFFFF) continue;
        ++colours;
        std::array<std::uint32_t, sizeof sample / 4> damaged = words;
        // Sets one bit in the top byte and leaves the colour below it intact, so 0x4060A0 would
        // become 0x014060A0.
        damaged[i] |= 0x01000000;
        VantrelSkinLook look;
        std::memcpy(&look, damaged.data(), sizeof look);
        EXPECT_EQ(host().setLook(&look), -1) << "colour at word " << i;
    }
    // Guards the selection itself: a sample colour at or below 0xFFFF, or a metric above it, would
    // change the count.
    EXPECT_EQ(colours, 30);
    EXPECT_FALSE(programFrameLook().buttons);
}

TEST_F(SkinHostTest, TheFrameAndTheButtonsAreDrawnInTheSkinsLook) {
    VantrelSkinLook skin = testing::sampleSkin();
    skin.captionGradient = VANTREL_SKIN_GRADIENT_VERTICAL;
    // With the same colour at all three stops, the bar has one known value wherever the gradient
    // is sampled.
    skin.captionStart = skin.captionMiddle = skin.captionEnd = 0x4060A0;  // one colour, easy to read back
    ASSERT_EQ(host().setLook(&skin), 0);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));

    // The outer size stays, the client area follows the metrics.
    EXPECT_EQ(window().size(), QSize(300, 200));
    // In the 300 by 200 window this leaves 4 pixels at the left, right (300 - 4 - 292) and bottom
    // (200 - 32 - 164), and 32 at the top for the border and caption together.
    EXPECT_EQ(window().clientArea()->geometry(), QRect(4, 32, 292, 164));
    const QImage shot = window().grab().toImage();
    EXPECT_EQ(shot.pixelColor(150, 20), colour(0x4060A0));    // the caption bar
    EXPECT_EQ(shot.pixelColor(0, 100), colour(skin.border));  // outer border lines
    EXPECT_EQ(shot.pixelColor(299, 100), colour(skin.border));
    EXPECT_EQ(shot.pixelColor(150, 199), colour(skin.border));
    // Column 3 is the last one before the client area at x 4, and row 196 is the first below it,
    // as 32 + 164 = 196. Both therefore lie on the innermost border line.
    EXPECT_EQ(shot.pixelColor(3, 100), colour(skin.borderInner));  // the innermost line
    EXPECT_EQ(shot.pixelColor(150, 196), colour(skin.borderInner));

    // A push button: its border along the top and a face between the gradient's ends.
    auto* button = dynamic_cast<PushButton*>(componentWidgetForTesting(testing::kTestWindow, "按钮"));
    ASSERT_NE(button, nullptr);
    button->clearFocus();
    const QImage face = button->grab().toImage();
    EXPECT_EQ(face.pixelColor(face.width() / 2, 0), colour(skin.buttonBorder));
    // Taken at half height but near the left edge, away from the caption in the middle. Only red
    // is compared, which needs the sample's top colour to have no more red than its bottom one.
    const QColor middle = face.pixelColor(4, face.height() / 2);
    EXPECT_GE(middle.red(), colour(skin.buttonFaceTop).red());
    EXPECT_LE(middle.red(), colour(skin.buttonFaceBottom).red());

    // A window loaded after the skin is built in it.
    resetPlatformForTesting();
    // The look belongs to the whole program, so the default is put back for later tests that
    // expect no skinned buttons.
    setProgramFrameLook(FrameLook{});
}

TEST_F(SkinHostTest, TheBordersOfPictureBoxesAndPanelsTakeTheSkinsColour) {
    ComponentDescription bordered;
    bordered.border = BorderStyle::Single;
    bordered.width = bordered.height = 20;
    bordered.backColor = 0xFFFFFF;
    // Both widgets are made with the look from before the skin, so the test shows that setLook
    // also reaches widgets that already exist. The client area is their parent and owns them.
    auto* box = new PicBoxWidget(bordered, std::nullopt, window().frameLook(), window().clientArea());
    auto* panel = new DrawPanelWidget(bordered, window().frameLook(), window().clientArea());
    const VantrelSkinLook skin = testing::sampleSkin();
    ASSERT_EQ(host().setLook(&skin), 0);
    for (QWidget* widget : {static_cast<QWidget*>(box), static_cast<QWidget*>(panel)}) {
        widget->setGeometry(0, 0, 20, 20);
        const QImage shot = widget->grab().toImage();
        EXPECT_EQ(shot.pixelColor(0, 0), colour(skin.pictureFrame));
        // Column 19 is the last of 20, so the left and the right border are both checked.
        EXPECT_EQ(shot.pixelColor(19, 10), colour(skin.pictureFrame));
        EXPECT_EQ(shot.pixelColor(10, 10), Qt::white);  // inside the one-pixel border
    }
    resetPlatformForTesting();
    setProgramFrameLook(FrameLook{});
}

TEST_F(SkinHostTest, ACaptionEffectGoesToTheWindowItNames) {
    const std::int32_t handle = testing::测试窗口.WindowHandle();
    VantrelCaptionEffect effect{sizeof(VantrelCaptionEffect), 5, 1, 8, 4, 0x102030, 0xFFFFFF, 2};
    EXPECT_EQ(host().setCaptionEffect(handle, &effect), 0);
    // The numbers pass through unchanged and the two colours are converted, 0x102030 becoming red
    // 16, green 32 and blue 48.
    EXPECT_EQ(window().captionEffect(), (CaptionEffect{5, 1, 8, 4, colour(0x102030), Qt::white, 2}));
    // Relies on no window having the next handle. An unknown handle is refused and the effect is
    // not applied elsewhere.
    EXPECT_EQ(host().setCaptionEffect(handle + 1, &effect), -1);

    VantrelCaptionEffect tooStrong = effect;
    tooStrong.sheen = 11;
    EXPECT_EQ(host().setCaptionEffect(handle, &tooStrong), -1);
    VantrelCaptionEffect shorter = effect;
    shorter.size = 8;
    EXPECT_EQ(host().setCaptionEffect(handle, &shorter), -1);
    // The two refused effects must leave the earlier one, with its sheen of 5, in place.
    EXPECT_EQ(window().captionEffect()->sheen, 5);

    // The effect shows: the glass sheen lightens the top of the caption bar.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // The same pixel near the top of the caption is read with the effect and again after its
    // removal, so the sheen is the only thing that differs.
    const QColor sheened = window().grab().toImage().pixelColor(150, 3);
    EXPECT_EQ(host().setCaptionEffect(handle, nullptr), 0);
    EXPECT_FALSE(window().captionEffect());
    const QColor plain = window().grab().toImage().pixelColor(150, 3);
    EXPECT_GT(sheened.lightness(), plain.lightness());
}

}  // namespace
}  // namespace vantrel::platform
