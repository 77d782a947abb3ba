// The skin component as the program loads it: a copy of the built library in a folder of its
// own, talking to the platform's host through the interface the test program exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestFiles.h"
#include "platform/FrameLook.h"
#include "platform/Runtime.h"
#include "platform/TestForm.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"
#include "skin/SampleSkin.h"
#include "skin/SkinData.h"

namespace vantrel::skin {
namespace {

namespace fs = std::filesystem;

using Attach = std::int32_t (*)();
using SetAero = std::int32_t (*)(std::int32_t);
using AdjustAero = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                    std::int32_t, std::int32_t, std::int32_t, std::int32_t);

QColor colour(std::uint32_t rgb) {
    return QColor(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SkinLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetPlatformForTesting();
        platform::setUpPlatform(testing::kTestForm, testing::testTables());
        platform::loadStartupWindow();
        fs::copy_file(VANTREL_SKIN_LIBRARY, m_folder / "SkinH_EL.dll");
        m_library = ::dlopen((m_folder / "SkinH_EL.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        attach = reinterpret_cast<Attach>(::dlsym(m_library, "SkinH_Attach"));
        setAero = reinterpret_cast<SetAero>(::dlsym(m_library, "SkinH_SetAero"));
        adjustAero = reinterpret_cast<AdjustAero>(::dlsym(m_library, "SkinH_AdjustAero"));
        ASSERT_TRUE(attach && setAero && adjustAero);
        m_window = testing::测试窗口.WindowHandle();
    }
    void TearDown() override {
        if (m_library) ::dlclose(m_library);
        platform::resetPlatformForTesting();
    }
    platform::WindowWidget& window() {
        return dynamic_cast<platform::WindowWidget&>(*platform::windowWidgetForTesting(testing::kTestWindow));
    }

    const testfiles::ScratchFolder m_scratch{"vantrel-skin"};
    const fs::path m_folder = m_scratch.path();
    void* m_library = nullptr;
    Attach attach = nullptr;
    SetAero setAero = nullptr;
    AdjustAero adjustAero = nullptr;
    std::int32_t m_window = 0;
};

TEST_F(SkinLibraryTest, ExportsOnlyItsThreeFunctionsAndCanBeUnloaded) {
    // The host lives in the program; a helper of the C++ library it uses stays inside (as a
    // shared symbol it would also pin the library in memory).
    for (const char* hidden : {"vantrel_skin_host", "_ZNSt8__detail18__to_chars_10_implIjEEvPcjT_"})
        EXPECT_EQ(::dlsym(m_library, hidden), nullptr) << hidden;
    ::dlclose(m_library);
    m_library = ::dlopen((m_folder / "SkinH_EL.dll").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(m_library, nullptr);
}

TEST_F(SkinLibraryTest, AttachDressesTheWindowsInTheSkinBesideTheLibrary) {
    const VantrelSkinLook skin = testing::sampleSkin();
    writeFile(m_folder / "SkinH.She", encodeSkinData(skin));
    EXPECT_EQ(attach(), 1);
    const platform::FrameLook& look = window().frameLook();
    EXPECT_EQ(look.captionHeight, 32);
    EXPECT_EQ(look.borderWidth, 4);
    EXPECT_EQ(look.captionGradient, platform::CaptionGradient::Horizontal);
    EXPECT_TRUE(look.captionBold);
    EXPECT_EQ(look.captionStart, colour(skin.captionStart));
    EXPECT_EQ(look.inactiveCloseGlyph, colour(skin.inactiveCloseGlyph));
    ASSERT_TRUE(look.buttons);
    EXPECT_EQ(look.buttons->cornerRadius, 5);
    EXPECT_EQ(look.buttons->disabledText, colour(skin.buttonDisabledText));
    EXPECT_EQ(look.componentBorder, colour(skin.pictureFrame));
    EXPECT_EQ(platform::programFrameLook().captionEnd, colour(skin.captionEnd));
}

TEST_F(SkinLibraryTest, AMissingOrMalformedSkinLeavesTheDefaultLookSilently) {
    std::vector<std::uint8_t> oversized = encodeSkinData(testing::sampleSkin());
    oversized.resize(kMaxSkinFileSize + 100);
    std::vector<std::uint8_t> damaged = encodeSkinData(testing::sampleSkin());
    damaged[4] = 9;  // version 9
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"no file", [](const fs::path&) {}},
        {"an empty file", [](const fs::path& p) { writeFile(p, {}); }},
        {"a damaged file", [&](const fs::path& p) { writeFile(p, damaged); }},
        {"a file over 64 KiB", [&](const fs::path& p) { writeFile(p, oversized); }},
        {"a folder of that name", [](const fs::path& p) { fs::create_directory(p); }},
        // Once opened as a stream, this held the start up until someone wrote to it.
        {"a pipe that nobody writes to", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    const platform::FrameLook defaults;
    for (const Case& c : cases) {
        const fs::path skinFile = m_folder / "SkinH.She";
        fs::remove_all(skinFile);
        c.make(skinFile);
        EXPECT_EQ(attach(), 0) << c.what;
        EXPECT_EQ(window().frameLook().captionStart, defaults.captionStart) << c.what;
        EXPECT_EQ(window().frameLook().captionHeight, defaults.captionHeight) << c.what;
        EXPECT_FALSE(window().frameLook().buttons) << c.what;
    }
}

TEST_F(SkinLibraryTest, AeroGivesTheWindowTheCaptionEffectWithTheAdjustedStrengths) {
    using platform::CaptionEffect;
    const auto effect = [&] { return window().captionEffect(); };
    EXPECT_FALSE(effect());

    EXPECT_EQ(setAero(m_window), 1);
    EXPECT_EQ(effect(), (CaptionEffect{4, 0, 6, 3, Qt::white, Qt::white, 0}));
    EXPECT_EQ(setAero(m_window + 1), 0);  // no such window

    // The program's strengths; no skin yet, so the glow is white.
    EXPECT_EQ(adjustAero(5, 0, 8, 4, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(effect(), (CaptionEffect{5, 0, 8, 4, Qt::white, Qt::white, 0}));

    // A skin attached later gives the glow and the sheen its colours.
    const VantrelSkinLook skin = testing::sampleSkin();
    writeFile(m_folder / "SkinH.She", encodeSkinData(skin));
    ASSERT_EQ(attach(), 1);
    EXPECT_EQ(effect(), (CaptionEffect{5, 0, 8, 4, colour(skin.glow), colour(skin.sheen), 0}));

    // Values beyond their ranges come to the nearest end; a colour of its own replaces the skin's.
    EXPECT_EQ(adjustAero(99, -3, 40, 11, 300, 0, 10, 9, 12345), 1);
    EXPECT_EQ(effect(), (CaptionEffect{10, 0, 16, 10, QColor(255, 0, 10), colour(skin.sheen), 4}));
}

}  // namespace
}  // namespace vantrel::skin
