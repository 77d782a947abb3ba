// User32.dll's window functions on the platform's windows: the extended style, and the
// layered attributes that make a colour key see-through (the window's shape) and apply alpha.
#include <gtest/gtest.h>

#include <QTest>

#include "QtTestSupport.h"
#include "TestForm.h"
#include "picture/BmpEncoder.h"
#include "picture/Image.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"
#include "platform/compat/SystemModules.h"
#include "platform/compat/Testing.h"

namespace vantrel::platform {
namespace {

// Drives the extended style and the layered attributes through a real window and checks what they
// do to its mask and opacity. The fixture loads the test form, waits until the window is exposed
// and keeps its handle for the calls. The tests set the layered bit 0x80000 in the style first,
// because the attributes are refused without it. They then probe one point in the blue panel and
// one in the caption bar.
constexpr std::int32_t kBlue = 0x00FF0000;  // 画板's back colour in the test form (0x00BBGGRR)

class LayeredWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from a clean platform, then installs the form and tables, then loads the window.
        // The handle can be taken only after that, and a window not exposed in time fails the test
        // before its body runs.
        resetPlatformForTesting();
        setUpPlatform(testing::kTestForm, testing::testTables());
        loadStartupWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        m_handle = testing::测试窗口.WindowHandle();
    }
    void TearDown() override { resetPlatformForTesting(); }

    static WindowWidget& window() {
        // The cast to a reference throws if the form's window is of another type, so no test goes
        // on with a wrong one.
        return dynamic_cast<WindowWidget&>(*windowWidgetForTesting(testing::kTestWindow));
    }
    // The middle of the blue panel, and a point of the caption bar, in window coordinates.
    static QPoint panelPixel() {
        QWidget* panel = componentWidgetForTesting(testing::kTestWindow, "画板");
        return panel->mapTo(&window(), panel->rect().center());
    }
    static QPoint captionPixel() { return QPoint(window().width() / 2, 5); }
    static bool seeThrough(QPoint at) {
        // In Qt an empty mask means the window has no shape and shows everywhere. Without the
        // emptiness test, an unmasked window would count as see-through at every point.
        const QRegion shape = window().mask();
        return !shape.isEmpty() && !shape.contains(at);
    }

    std::int32_t m_handle = 0;
};

TEST_F(LayeredWindowTest, TheExtendedStyleStartsEmptyAndSettingItGivesTheOldOne) {
    EXPECT_EQ(GetWindowLongA(m_handle, kExtendedStyleIndex), 0);
    EXPECT_EQ(SetWindowLongA(m_handle, kExtendedStyleIndex, 0x80008), 0);
    EXPECT_EQ(GetWindowLongA(m_handle, kExtendedStyleIndex), 0x80008);
    EXPECT_EQ(SetWindowLongA(m_handle, kExtendedStyleIndex, -1), 0x80008);
    EXPECT_EQ(GetWindowLongA(m_handle, kExtendedStyleIndex), -1);
    // Another index, or a handle that names no window: 0, and nothing changes.
    EXPECT_EQ(GetWindowLongA(m_handle, -16), 0);
    EXPECT_EQ(SetWindowLongA(m_handle, -16, 5), 0);
    // The next handle number stands for a window that does not exist; the last read below shows
    // that the real window kept its -1.
    EXPECT_EQ(SetWindowLongA(m_handle + 1, kExtendedStyleIndex, 7), 0);
    EXPECT_EQ(GetWindowLongA(m_handle + 1, kExtendedStyleIndex), 0);
    EXPECT_EQ(GetWindowLongA(m_handle, kExtendedStyleIndex), -1);

    // Every call is in the record, with its arguments and result.
    const std::vector<SystemCall>& calls = systemCallsForTesting();
    // Calls that returned 0 for a wrong index or handle are counted too. Entry 1 is the first set
    // and entry 9 the last get, with index -20 being kExtendedStyleIndex.
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[1], (SystemCall{"SetWindowLongA", {m_handle, -20, 0x80008}, 0}));
    EXPECT_EQ(calls[9], (SystemCall{"GetWindowLongA", {m_handle, -20}, -1}));
}

TEST_F(LayeredWindowTest, AttributesApplyOnlyWhileTheWindowIsLayered) {
    // Flags 3 asks for both the key and the alpha, so both the mask and the opacity must stay
    // untouched by the refused call.
    EXPECT_EQ(SetLayeredWindowAttributes(m_handle, kBlue, 128, 3), 0);
    EXPECT_TRUE(window().mask().isEmpty());
    EXPECT_EQ(window().windowOpacity(), 1.0);

    SetWindowLongA(m_handle, kExtendedStyleIndex, 0x80000);
    EXPECT_EQ(SetLayeredWindowAttributes(m_handle, kBlue, 128, 3), 1);
    EXPECT_TRUE(seeThrough(panelPixel()));
    EXPECT_NEAR(window().windowOpacity(), 128 / 255.0, 0.01);
    // Taking the layered bit away drops the attributes.
    SetWindowLongA(m_handle, kExtendedStyleIndex, 0x8);
    EXPECT_TRUE(window().mask().isEmpty());
    EXPECT_EQ(window().windowOpacity(), 1.0);
    EXPECT_EQ(SetLayeredWindowAttributes(m_handle + 1, kBlue, 128, 3), 0);  // no such window
}

TEST_F(LayeredWindowTest, AColourKeyWithTopByteZeroMakesItsPixelsSeeThrough) {
    SetWindowLongA(m_handle, kExtendedStyleIndex, 0x80000);
    struct Case {
        const char* what;
        std::uint32_t key;
        std::int32_t alpha;
        std::int32_t flags;
        bool panelSeeThrough;
        double opacity;
    };
    // In the flags, 1 applies the key and 2 the alpha; an alpha of 200 with flags 1 therefore
    // leaves the opacity at 1.0. For 0x133 only the low byte 0x33 counts, which is 51 / 255 = 0.2.
    const Case cases[] = {
        {"the panel's blue", 0x00FF0000, 200, 1, true, 1.0},
        {"the button-face marker matches no pixel", 0xFF000000, 200, 1, false, 1.0},
        {"nor does any key with a top byte", 0x01FF0000, 200, 1, false, 1.0},
        {"alpha alone", 0x00FF0000, 128, 2, false, 128 / 255.0},
        {"key and alpha, the low byte of alpha counting", 0x00FF0000, 0x133, 3, true, 0x33 / 255.0},
        {"a colour the window does not show", 0x00123456, 200, 1, false, 1.0},
    };
    // The cases run in order on one window, so each call must also replace what the previous one
    // set: the last case expects full opacity and no hole right after one with both.
    for (const Case& c : cases) {
        EXPECT_EQ(SetLayeredWindowAttributes(m_handle, static_cast<std::int32_t>(c.key), c.alpha, c.flags), 1)
            << c.what;
        EXPECT_EQ(seeThrough(panelPixel()), c.panelSeeThrough) << c.what;
        EXPECT_FALSE(seeThrough(captionPixel())) << c.what;
        EXPECT_NEAR(window().windowOpacity(), c.opacity, 0.01) << c.what;
    }
    // The button face (240, 240, 240) round the panel.
    SetLayeredWindowAttributes(m_handle, 0x00F0F0F0, 255, 1);
    // The point (2, 2) of the client area lies clear of the button, which starts at (10, 10).
    const QPoint client = window().clientArea()->mapTo(&window(), QPoint(2, 2));
    EXPECT_TRUE(seeThrough(client));
    EXPECT_FALSE(seeThrough(panelPixel()));
    EXPECT_FALSE(seeThrough(captionPixel()));
}

TEST_F(LayeredWindowTest, TheSeeThroughPartFollowsWhatTheWindowShows) {
    SetWindowLongA(m_handle, kExtendedStyleIndex, 0x80000);
    SetLayeredWindowAttributes(m_handle, kBlue, 255, 1);
    ASSERT_TRUE(seeThrough(panelPixel()));

    picture::Image red = *picture::Image::create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) red.pixel(x, y)[2] = 255;
    // The attributes are not set again after this; the mask has to follow the new picture by
    // itself.
    testing::画板.SetBackgroundPicture(picture::encodeBmp24(red));
    // Polls for about a second at most and stops once the panel is opaque, so a mask that never
    // updates fails the check below instead of hanging.
    for (int wait = 0; wait < 100 && seeThrough(panelPixel()); ++wait) QTest::qWait(10);
    EXPECT_FALSE(seeThrough(panelPixel()));
}

}  // namespace
}  // namespace vantrel::platform
