// The window's output settings in the caption's menu, the square of fit crop on the panel,
// an upright JPEG, and the saved animation on the preview card: through the real window on
// Qt's offscreen platform, with the settings in a scratch place of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMenu>
#include <QMovie>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <fstream>

#include "AvatarTestSupport.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "cli/CliHarness.h"
#include "picture/BmpEncoder.h"
#include "picture/Decode.h"
#include "picture/decoders/ExifWriter.h"
#include "platform/Commands.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"
#include "window/OutputSettings.h"

namespace vantrel::avatartest {
namespace {

QWidget* widget(std::string_view name) {
    return platform::componentWidgetForTesting(app::kMainWindowName, name);
}

class OutputSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The user's own settings are never read or touched.
        ::setenv("XDG_CONFIG_HOME", m_settings.path().c_str(), 1);
        startWindow();
        ASSERT_TRUE(platform::WriteFileBytes(m_avatarPath, picture::encodeBmp24(m_avatar)));
    }
    void TearDown() override { platform::resetPlatformForTesting(); }

    void startWindow() {
        platform::resetPlatformForTesting();
        platform::setUpPlatform(app::mainWindowForm(), app::programTables());
        platform::loadStartupWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::windowWidgetForTesting(app::kMainWindowName)));
    }

    QMenu* captionMenu() {
        return static_cast<platform::WindowWidget*>(platform::windowWidgetForTesting(app::kMainWindowName))
            ->systemMenu();
    }
    QAction* entry(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    // The choice `choice` of the submenu `title`, as a click on it gives.
    QAction* choice(const QString& title, const QString& text) {
        QAction* submenu = entry(captionMenu(), title);
        return submenu && submenu->menu() ? entry(submenu->menu(), text) : nullptr;
    }
    void choose(const QString& title, const QString& text) {
        QAction* action = choice(title, text);
        ASSERT_NE(action, nullptr) << title.toStdString() << " / " << text.toStdString();
        action->trigger();
    }

    void open(const std::string& path) {
        m_driver.answer(path);
        QTest::mouseClick(widget("按钮_打开图片"), Qt::LeftButton);
    }
    void save(const std::string& path) {
        m_driver.answer(path);
        QTest::mouseClick(widget("按钮_保存"), Qt::LeftButton);
    }
    Bytes make(const std::vector<std::string>& options, const std::string& picture) {
        std::vector<std::string> args{"make", "--quiet"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {picture, "-o", m_folder / "made.gif"});
        const clitest::RunResult run = clitest::runCli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return readBytes(m_folder / "made.gif");
    }
    picture::Image panelSurface() { return *picture::decodePicture(app::画板1.Snapshot()); }

    std::string settingsFile() const { return (m_settings.path() / "Vantrel/vantrel.conf").string(); }

    const testfiles::ScratchFolder m_settings{"vantrel-settings"};
    PortableFolder m_folder;
    DialogDriver m_driver;
    const picture::Image m_avatar = markedPicture(200, 100);  // landscape
    const std::string m_avatarPath = m_folder / "avatar.bmp";
};

TEST_F(OutputSettingsTest, ClassicIsTheDefaultAndEveryChoiceIsRememberedForTheNextRun) {
    const window::OutputSettings fresh = window::loadOutputSettings();
    EXPECT_EQ(fresh.quality, window::Quality::Classic);
    EXPECT_FALSE(fresh.optimize);
    EXPECT_EQ(fresh.fit, avatar::Fit::Stretch);
    EXPECT_TRUE(choice("画质", "经典")->isChecked());
    EXPECT_FALSE(choice("画质", "高画质")->isChecked());
    EXPECT_FALSE(entry(captionMenu(), "紧凑文件")->isChecked());
    EXPECT_TRUE(choice("适应方式", "拉伸")->isChecked());

    choose("画质", "高画质");
    entry(captionMenu(), "紧凑文件")->trigger();
    choose("适应方式", "裁剪");

    // The next run: a new window reads them back, ticked in its menu.
    startWindow();
    const window::OutputSettings kept = window::loadOutputSettings();
    EXPECT_EQ(kept.quality, window::Quality::High);
    EXPECT_TRUE(kept.optimize);
    EXPECT_EQ(kept.fit, avatar::Fit::Crop);
    EXPECT_TRUE(choice("画质", "高画质")->isChecked());
    EXPECT_TRUE(entry(captionMenu(), "紧凑文件")->isChecked());
    EXPECT_TRUE(choice("适应方式", "裁剪")->isChecked());
    // Where Qt keeps an application's settings, in its INI format.
    const QSettings file(QString::fromStdString(settingsFile()), QSettings::IniFormat);
    EXPECT_EQ(file.value("output/quality").toString(), "high");
    EXPECT_EQ(file.value("output/fit").toString(), "crop");

    choose("适应方式", "拉伸");
    startWindow();
    EXPECT_EQ(window::loadOutputSettings().fit, avatar::Fit::Stretch);
}

// A settings file that is no regular file of a sensible size is not read: the window starts
// with the defaults (a pipe there held the start forever, a huge file stayed in memory), and
// a choice made is kept for the run, the file left as it is.
TEST_F(OutputSettingsTest, ASettingsFileThatIsNoSmallRegularFileIsLeftAloneAndTheDefaultsServe) {
    // Should the start wait on the pipe after all, the test ends here instead of hanging.
    ::alarm(30);
    const fs::path file = settingsFile();
    const std::string high = "[output]\nquality=high\ncompact=true\nfit=crop\n";
    struct Case {
        const char* what;
        void (*make)(const fs::path& file, const std::string& high);
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& f, const std::string&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& f, const std::string&) { fs::create_directory(f); }},
        {"a link to a device",
         [](const fs::path& f, const std::string&) { fs::create_symlink("/dev/zero", f); }},
        {"a huge file",
         [](const fs::path& f, const std::string& high) {
             std::ofstream(f) << high << "padding=" << std::string(200 * 1024, 'x') << "\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        c.make(file, high);
        const fs::file_status before = fs::symlink_status(file);
        startWindow();
        EXPECT_EQ(window::loadOutputSettings().quality, window::Quality::Classic);
        EXPECT_TRUE(choice("画质", "经典")->isChecked());
        choose("画质", "高画质");
        EXPECT_EQ(window::loadOutputSettings().quality, window::Quality::High);
        EXPECT_EQ(fs::symlink_status(file).type(), before.type());
        choose("画质", "经典");
    }
    // A link to a small regular file is read, as a file of one's dotfiles is.
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    std::ofstream(file.string() + ".real") << high;
    fs::create_symlink(file.string() + ".real", file);
    startWindow();
    EXPECT_EQ(window::loadOutputSettings().quality, window::Quality::High);
    ::alarm(0);
}

// High quality and compact file in the menu make the save what make --quality high and
// --optimize write, alone and together; back to classic, the classic bytes.
TEST_F(OutputSettingsTest, TheSaveWritesTheQualityAndCompactFileChosen) {
    const struct {
        const char* quality;
        bool compact;
        std::vector<std::string> options;
    } cases[] = {
        {"高画质", false, {"--quality", "high"}},
        {"高画质", true, {"--quality", "high", "--optimize"}},
        {"经典", true, {"--optimize"}},
        {"经典", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.quality) + (c.compact ? " compact" : ""));
        choose("画质", QString::fromUtf8(c.quality));
        QAction* compact = entry(captionMenu(), "紧凑文件");
        ASSERT_NE(compact, nullptr);
        if (compact->isChecked() != c.compact) compact->trigger();
        open(m_avatarPath);
        const std::string saved = m_folder / "saved.gif";
        save(saved);
        EXPECT_TRUE(readBytes(saved) == make(c.options, m_avatarPath));
    }
}

// With fit crop the panel shows the centred square and the save is what make --fit crop
// writes; a drag and the wheel move and zoom the square, and the save follows them.
TEST_F(OutputSettingsTest, TheSaveUsesTheSquareThePanelShows) {
    choose("适应方式", "裁剪");
    open(m_avatarPath);
    picture::Image square = *picture::Image::create(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c) square.pixel(x, y)[c] = m_avatar.pixel(50 + x, y)[c];
    EXPECT_TRUE(panelSurface() == composedFrame(readPicture(m_folder.path() / "img/v1.bmp"), square,
                                                readPicture(m_folder.path() / "img/u1.bmp")));
    const std::string centred = m_folder / "centred.gif";
    save(centred);
    EXPECT_TRUE(readBytes(centred) == make({"--fit", "crop"}, m_avatarPath));

    // After a save the dialog names the animation, which a save would take as its picture (as
    // ever): the picture is opened again for each square. Dragging the picture 20 panel pixels to the right
    // shows what lay left of it: 20 of the 142 pixels of the place are 14 of the square's 100. One wheel step
    // towards the far side zooms in a tenth round the middle: 91 pixels, from (86 - 45.5, 50 - 45.5) rounded.
    QWidget* panel = widget("画板1");
    auto drag = [panel] {
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(70, 70));
        QTest::mouseMove(panel, QPoint(80, 70));
        QTest::mouseMove(panel, QPoint(90, 70));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(90, 70));
    };
    open(m_avatarPath);
    drag();
    const std::string moved = m_folder / "moved.gif";
    save(moved);
    EXPECT_TRUE(readBytes(moved) == make({"--crop", "36,0,100"}, m_avatarPath));

    QWheelEvent wheel(QPointF(70, 70), panel->mapToGlobal(QPointF(70, 70)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    open(m_avatarPath);
    drag();
    QApplication::sendEvent(panel, &wheel);
    const std::string zoomed = m_folder / "zoomed.gif";
    save(zoomed);
    EXPECT_TRUE(readBytes(zoomed) == make({"--crop", "41,5,91"}, m_avatarPath));

    // Back to stretch: the classic bytes.
    choose("适应方式", "拉伸");
    open(m_avatarPath);
    const std::string stretched = m_folder / "stretched.gif";
    save(stretched);
    EXPECT_TRUE(readBytes(stretched) == make({}, m_avatarPath));
}

// Size, speed and badge in the menu: remembered, and the save is what make --size, --delay and
// --badge write (at another size the job draws at that size from the picture's file, the
// panel showing the 144 frames meanwhile); the classic choices give the classic bytes.
TEST_F(OutputSettingsTest, TheSaveWritesTheSizeSpeedAndBadgeChosen) {
    const window::OutputSettings fresh = window::loadOutputSettings();
    EXPECT_EQ(fresh.size, 144);
    EXPECT_EQ(fresh.speed, window::Speed::Normal);
    EXPECT_EQ(fresh.badge, avatar::BadgeChoice{});
    EXPECT_TRUE(choice("尺寸", "144 × 144")->isChecked());
    EXPECT_TRUE(choice("速度", "正常")->isChecked());
    EXPECT_TRUE(choice("徽章", "轮换")->isChecked());
    const struct {
        const char* size;
        const char* speed;
        const char* badge;
        std::vector<std::string> options;
    } cases[] = {
        {"256 × 256", "正常", "轮换", {"--size", "256"}},
        {"128 × 128", "快", "无", {"--size", "128", "--delay", "5", "--badge", "none"}},
        {"144 × 144", "慢", "静止", {"--delay", "20", "--badge", "1"}},
        {"200 × 200", "慢", "静止", {"--size", "200", "--delay", "20", "--badge", "1"}},
        {"144 × 144", "正常", "轮换", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.speed + " " + c.badge);
        choose("尺寸", QString::fromUtf8(c.size));
        choose("速度", QString::fromUtf8(c.speed));
        choose("徽章", QString::fromUtf8(c.badge));
        open(m_avatarPath);
        const std::string saved = m_folder / "saved.gif";
        save(saved);
        EXPECT_TRUE(readBytes(saved) == make(c.options, m_avatarPath));
        // The panel keeps its 144 pixels, showing the last frame.
        EXPECT_EQ(panelSurface().width(), 144);
    }
    // With fit crop, the square shown, at another size.
    choose("适应方式", "裁剪");
    choose("尺寸", "256 × 256");
    open(m_avatarPath);
    const std::string cropped = m_folder / "cropped.gif";
    save(cropped);
    EXPECT_TRUE(readBytes(cropped) == make({"--size", "256", "--fit", "crop"}, m_avatarPath));

    // Remembered for the next run.
    choose("速度", "快");
    choose("徽章", "无");
    startWindow();
    const window::OutputSettings kept = window::loadOutputSettings();
    EXPECT_EQ(kept.size, 256);
    EXPECT_EQ(kept.speed, window::Speed::Fast);
    EXPECT_EQ(kept.badge.mode, avatar::BadgeChoice::Mode::None);
    EXPECT_TRUE(choice("尺寸", "256 × 256")->isChecked());
    EXPECT_TRUE(choice("速度", "快")->isChecked());
    EXPECT_TRUE(choice("徽章", "无")->isChecked());
    const QSettings file(QString::fromStdString(settingsFile()), QSettings::IniFormat);
    EXPECT_EQ(file.value("output/size").toString(), "256");
    EXPECT_EQ(file.value("output/speed").toString(), "fast");
    EXPECT_EQ(file.value("output/badge").toString(), "none");
}

TEST_F(OutputSettingsTest, TheCardPlaysTheSavedAnimationAndTheMessageGivesItsSize) {
    EXPECT_EQ(widget("图片框2")->findChild<QMovie*>(), nullptr);
    open(m_avatarPath);
    const std::string out = m_folder / "out.gif";
    save(out);
    const auto* movie = widget("图片框2")->findChild<QMovie*>();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->isValid());
    EXPECT_EQ(movie->frameCount(), 30);
    EXPECT_EQ(movie->state(), QMovie::Running);
    EXPECT_EQ(movie->fileName().toStdString(), out);
    ASSERT_EQ(m_driver.messages().size(), 1u);
    EXPECT_EQ(m_driver.messages()[0],
              "信息：|生成成功!\n" + std::to_string((fs::file_size(out) + 512) / 1024) + " KB");
    // A second save replaces the animation played.
    const std::string again = m_folder / "again.gif";
    save(again);
    EXPECT_EQ(widget("图片框2")->findChildren<QMovie*>().size(), 1);
    EXPECT_EQ(widget("图片框2")->findChild<QMovie*>()->fileName().toStdString(), again);
}

// A phone photo stored on its side shows upright on the panel, as make draws it.
TEST_F(OutputSettingsTest, AJpegShowsUprightAsItsExifAsks) {
    using namespace picture::testing;
    const std::string photo = m_folder / "photo.jpg";
    ASSERT_TRUE(platform::WriteFileBytes(photo, orientedJpeg(6, orientationBlock(6), 60, 36)));
    open(photo);
    const std::string out = m_folder / "out.gif";
    save(out);
    EXPECT_TRUE(readBytes(out) == make({}, photo));
    // The red bar of the fixture along the top of the avatar, its red column on the left.
    const picture::Image surface = panelSurface();
    const std::uint8_t* top = surface.pixel(70, 2);
    EXPECT_GT(top[2], 200);
    EXPECT_LT(top[0], 60);
    const std::uint8_t* middle = surface.pixel(70, 100);
    EXPECT_GT(middle[0], 200);
    EXPECT_LT(middle[2], 60);
}

}  // namespace
}  // namespace vantrel::avatartest
