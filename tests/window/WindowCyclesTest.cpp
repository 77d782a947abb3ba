// Ten saves through the real main window in one process: nothing leaks (the sanitizer
// build's LeakSanitizer looks at the end) and the resident size after the tenth save is
// not above its size after the second by more than a small margin.
#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "../hostile/ProcessMemory.h"
#include "../platform/QtTestSupport.h"
#include "AvatarTestSupport.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "picture/BmpEncoder.h"
#include "platform/Commands.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"

namespace vantrel::avatartest {
namespace {

constexpr int kSaves = 10;
constexpr int kSettledSave = 2;

// A leak of one frame's snapshot per save would add about 0.5 MiB over eight saves, of the
// avatar's scaled copy a little more. What does grow, by some 45 KiB a save, are caches
// inside Qt's file dialog (the icons its list paints, the MIME types it looks up).
constexpr std::uint64_t kMargin = std::uint64_t{2} << 20;

TEST(WindowCycles, TenSavesNeitherLeakNorGrow) {
    PortableFolder folder;
    DialogDriver driver;
    platform::resetPlatformForTesting();
    platform::setUpPlatform(app::mainWindowForm(), app::programTables());
    platform::loadStartupWindow();
    QWidget* window = platform::windowWidgetForTesting(app::kMainWindowName);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto click = [](std::string_view button) {
        QTest::mouseClick(platform::componentWidgetForTesting(app::kMainWindowName, button), Qt::LeftButton);
    };

    std::uint64_t settled = 0;
    for (int save = 1; save <= kSaves; ++save) {
        // A picture of its own for every save, opened through the dialog, then saved.
        const std::string avatar = folder / ("avatar" + std::to_string(save) + ".bmp");
        ASSERT_TRUE(
            platform::WriteFileBytes(avatar, picture::encodeBmp24(markedPicture(150 + save, 100 + save))));
        driver.answer(avatar);
        click("按钮_打开图片");
        const std::string out = folder / ("out" + std::to_string(save) + ".gif");
        driver.answer(out);
        click("按钮_保存");
        ASSERT_EQ(driver.messages().size(), static_cast<std::size_t>(save));
        ASSERT_EQ(
            driver.messages().back(),
            "信息：|生成成功!\n" + std::to_string((std::filesystem::file_size(out) + 512) / 1024) + " KB");

        hostile::releaseFreeMemory();
        if (save == kSettledSave) settled = hostile::residentBytes();
    }
    const std::uint64_t last = hostile::residentBytes();
    // Under AddressSanitizer freed blocks wait in its quarantine and per-thread caches, and
    // the resident size says little about what the program holds; LeakSanitizer looks there.
    if (!hostile::leakCheckAvailable()) {
        EXPECT_LE(last, settled + kMargin) << "resident after save " << kSettledSave << ": " << settled
                                           << " bytes; after save " << kSaves << ": " << last << " bytes";
    }
    platform::resetPlatformForTesting();
    EXPECT_EQ(hostile::leakCheck(), 0) << "LeakSanitizer found leaks (reported above)";
}

}  // namespace
}  // namespace vantrel::avatartest
