// The main window as the embedded form builds it, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <optional>
#include <vector>

#include "../platform/QtTestSupport.h"
#include "TestFiles.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "picture/BmpEncoder.h"
#include "picture/Decode.h"
#include "picture/Scale.h"
#include "platform/Commands.h"
#include "platform/FrameLook.h"
#include "platform/QtImage.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

// Global so that the captureless handlers in countingTables() can reach them. They outlive a test,
// so loadMainWindow() sets them back to zero.
int gOpenClicks = 0;
int gSaveClicks = 0;

// A portable folder with img/v1.bmp (or without it), where RunDirectory() points: a scratch
// folder of its own, or `at` (which the caller removes).
class PortableFolder {
public:
    // The scratch folder is built in place because it can't be copied. It has to exist before
    // m_path takes its name.
    explicit PortableFolder(bool withFrame)
        : m_scratch(std::in_place, "vantrel-app"), m_path(m_scratch->path()) {
        fill(withFrame);
    }
    // m_scratch stays empty here, so this object's end removes nothing and the folder at `at` can
    // be filled again by a later object.
    PortableFolder(bool withFrame, const fs::path& at) : m_path(at) { fill(withFrame); }
    // This body runs before the members are destroyed, so the run directory is set anew before a
    // scratch folder is deleted.
    ~PortableFolder() { platform::setRunDirectoryForTesting(""); }
    // Background frame 1 of the test: a red corner on a green field.
    static picture::Image frame() {
        picture::Image image = *picture::Image::create(144, 144);
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < 144; ++x) {
                std::uint8_t* p = image.pixel(x, y);
                // The bytes of a pixel run blue, green, red. The corner is wider than it is high
                // and sits at one end only, so a flipped or turned picture compares unequal. Blue
                // carries the row number (0 to 143, which fits a byte), so a picture shifted up or
                // down is noticed too.
                const bool corner = x < 40 && y < 20;
                p[0] = static_cast<std::uint8_t>(y);
                p[1] = corner ? 0 : 180;
                p[2] = corner ? 230 : 10;
            }
        return image;
    }

private:
    void fill(bool withFrame) {
        // No error if the folder is already there, which lets several objects fill the same `at`
        // one after another.
        fs::create_directories(m_path / "img");
        fs::create_directories(m_path / "r");
        if (withFrame)
            platform::WriteFileBytes((m_path / "img/v1.bmp").string(), picture::encodeBmp24(frame()));
        // Set last, when the folders and the frame are in place.
        platform::setRunDirectoryForTesting(m_path.string());
    }

    std::optional<testfiles::ScratchFolder> m_scratch;  // before m_path, which may name it
    const fs::path m_path;
};

// The real form and OnWindowCreated; the two commands only count their clicks.
platform::ProgramTables countingTables() {
    // A copy, so the handlers put in below leave what programTables() returns to others as it is.
    platform::ProgramTables tables = programTables();
    tables.handlers["OnOpenClicked"] = [] { ++gOpenClicks; };
    tables.handlers["OnSaveClicked"] = [] { ++gSaveClicks; };
    return tables;
}

// A PortableFolder must be alive before this call, because the panel's background frame comes from
// the run directory. The reset comes first so that the tables are set up on a fresh platform,
// whichever test ran before.
void loadMainWindow() {
    platform::resetPlatformForTesting();
    gOpenClicks = gSaveClicks = 0;
    platform::setUpPlatform(mainWindowForm(), countingTables());
    platform::loadStartupWindow();
}

QWidget* window() {
    return platform::windowWidgetForTesting(kMainWindowName);
}
// Looked up anew on each call, so no pointer is kept from a window that a reset has ended. The
// result is null for a component without a widget.
QWidget* widget(std::string_view name) {
    return platform::componentWidgetForTesting(kMainWindowName, name);
}
QColor buttonFace() {
    return QColor(240, 240, 240);
}
// The cast is to a reference: a window of another class throws std::bad_cast and fails the test.
// The reference returned belongs to the window, so copy it to keep the values.
const platform::FrameLook& frameLook() {
    return dynamic_cast<platform::WindowWidget&>(*window()).frameLook();
}

// GoogleTest builds the fixture before SetUp() and destroys it after TearDown(). The folder in
// m_folder is therefore there before the window loads and until the platform has been reset.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If one of the assertions below fails, GoogleTest skips the test's body but still runs
        // TearDown(). The bodies can thus use window() without a check of their own.
        loadMainWindow();
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    void TearDown() override { platform::resetPlatformForTesting(); }
    // The window's client area is below the caption bar and inside the border.
    static QWidget* client() { return widget("画板1")->parentWidget(); }
    PortableFolder m_folder{true};
};

TEST_F(MainWindowTest, WindowIsCentredWithItsOuterSizeCaptionAndFixedFrame) {
    // The halves are integer divisions: a screen of 800 x 600 at the origin would put the window
    // at 156, 195 (391 / 2 rounded down). The frame is drawn by the window itself, so 488 x 209
    // includes the caption and border.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window()->frameGeometry(), QRect(screen.x() + (screen.width() - 488) / 2,
                                               screen.y() + (screen.height() - 209) / 2, 488, 209));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window()->minimumSize(), window()->maximumSize());
    EXPECT_TRUE(window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window()->windowTitle().toStdString(), "Vantrel https://vantrel.org");
    // The frame is drawn in the attached skin's metrics (SkinTest checks which they are).
    const platform::FrameLook look = frameLook();
    // The caption takes the top and there is no border above it, so the width loses two borders
    // but the height only one.
    EXPECT_EQ(client()->geometry(), QRect(look.borderWidth, look.captionHeight, 488 - 2 * look.borderWidth,
                                          209 - look.captionHeight - look.borderWidth));

    // A skin may change the frame's metrics: the outer size stays, the client area follows.
    platform::FrameLook skinned = look;
    skinned.captionHeight = 30;
    skinned.borderWidth = 2;
    ASSERT_TRUE(platform::setFrameLook(启动窗口.WindowHandle(), skinned));
    EXPECT_EQ(window()->size(), QSize(488, 209));
    // With the caption at 30 and the border at 2: 488 - 2 * 2 = 484 wide and 209 - 30 - 2 = 177
    // high.
    EXPECT_EQ(client()->geometry(), QRect(2, 30, 484, 177));
    EXPECT_FALSE(platform::setFrameLook(0, skinned));

    const QList<QSize> sizes = window()->windowIcon().availableSizes();
    for (const int side : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
}

TEST_F(MainWindowTest, ComponentsSitAtTheirPlacesWithTheirParentsAndStacking) {
    struct Expected {
        const char* name;
        const char* parent;  // nullptr: the window's client area
        QRect geometry;
    };
    const Expected table[] = {
        {"图片框2", "图片框1", QRect(314, 2, 150, 169)}, {"按钮_打开图片", nullptr, QRect(196, 43, 80, 32)},
        {"按钮_保存", nullptr, QRect(196, 99, 80, 32)},  {"画板1", nullptr, QRect(16, 16, 144, 144)},
        {"图片框1", nullptr, QRect(0, 1, 488, 184)},
    };
    // A geometry is relative to the component's parent, so the parent is checked along with it.
    for (const Expected& e : table) {
        QWidget* component = widget(e.name);
        ASSERT_NE(component, nullptr) << e.name;
        EXPECT_EQ(component->geometry(), e.geometry) << e.name;
        EXPECT_EQ(component->parentWidget(), e.parent ? widget(e.parent) : client()) << e.name;
        EXPECT_TRUE(component->isVisible()) << e.name;
    }
    EXPECT_EQ(widget("通用对话框1"), nullptr);  // no widget: it is never shown
    // 图片框2 lies at 314, 2 in 图片框1, which itself lies at 0, 1: together 314, 3.
    EXPECT_EQ(widget("图片框2")->mapTo(client(), QPoint(0, 0)), QPoint(314, 3));

    // Stacking, back to front, among the client area's children.
    QWidgetList stacked;
    // Qt keeps a parent's child widgets in stacking order, the topmost last. The list may also
    // hold objects that are no widgets, which the cast leaves out. 图片框2 is not in it, being a
    // child of 图片框1.
    for (QObject* child : client()->children())
        if (auto* w = qobject_cast<QWidget*>(child)) stacked.push_back(w);
    EXPECT_EQ(stacked, (QWidgetList{widget("图片框1"), widget("画板1"), widget("按钮_保存"),
                                    widget("按钮_打开图片")}));
}

TEST_F(MainWindowTest, PictureBoxesPaintTheButtonFaceAndTheStretchedPreview) {
    // The property's value is not the colour seen: the box is painted in the button face all the
    // same.
    EXPECT_EQ(图片框1.BackColor(), 0xFF000000u);
    const QImage shot = window()->grab().toImage();
    const QPoint origin = client()->geometry().topLeft();
    // 图片框1 begins at row 1, so row 0 shows the client area itself.
    EXPECT_EQ(shot.pixelColor(origin + QPoint(250, 0)), buttonFace());    // the uncovered top row
    EXPECT_EQ(shot.pixelColor(origin + QPoint(300, 170)), buttonFace());  // 图片框1
    const QPoint lastClientPixel(client()->width() - 1, client()->height() - 1);
    EXPECT_EQ(shot.pixelColor(origin + lastClientPixel), buttonFace());  // clipped at the client edge

    // 图片框2: a one-pixel border round the preview stretched to 148 x 167 with the halftone scaler.
    const QImage box = widget("图片框2")->grab().toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(box.size(), QSize(150, 169));
    const auto preview = picture::decodePicture(programTables().resources.at("PREVIEW_PICTURE"));
    ASSERT_TRUE(preview);
    // 144 x 231 becomes 148 x 167: the width grows while the height shrinks, so the proportions
    // are not kept.
    EXPECT_EQ(preview->width(), 144);
    EXPECT_EQ(preview->height(), 231);
    const auto stretched = picture::scaleImage(*preview, 148, 167, picture::ScaleFilter::Halftone);
    ASSERT_TRUE(stretched);
    // Copying from 1, 1 leaves the border out: 150 - 2 by 169 - 2. QImage's comparison also looks
    // at the pixel format, which is why the grab was converted first.
    EXPECT_EQ(box.copy(1, 1, 148, 167), platform::toQImage(*stretched));
    // Read from the window's look, so the test holds for whatever border colour the skin brings.
    const QColor border = frameLook().componentBorder;
    for (const QPoint at : {QPoint(0, 0), QPoint(149, 0), QPoint(0, 168), QPoint(149, 168), QPoint(75, 0)})
        EXPECT_EQ(box.pixelColor(at), border) << at.x() << "," << at.y();
}

TEST_F(MainWindowTest, DrawingPanelShowsBackgroundFrameOne) {
    const QImage panel = widget("画板1")->grab().toImage().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(panel, platform::toQImage(PortableFolder::frame()));
    // The component's own picture is checked besides the painted widget, so an error in painting
    // can be told from one in loading.
    EXPECT_EQ(*picture::decodePicture(画板1.Snapshot()), PortableFolder::frame());
}

// Not a TEST_F, because the fixture's folder always has the frame. The test therefore loads and
// resets the window itself.
TEST(MainWindowWithoutArtwork, PanelShowsOnlyItsBackColour) {
    PortableFolder folder(false);
    loadMainWindow();
    const QImage panel = widget("画板1")->grab().toImage();
    EXPECT_EQ(panel.size(), QSize(144, 144));
    // With the frame loaded, the first point would be red and the other two green.
    for (const QPoint at : {QPoint(0, 0), QPoint(143, 143), QPoint(70, 30)})
        EXPECT_EQ(panel.pixelColor(at), buttonFace());
    // Before `folder` goes at the end of the scope, the same order as in the fixture.
    platform::resetPlatformForTesting();
}

TEST_F(MainWindowTest, FocusStartsOnSaveTabSwapsButtonsAndIsRememberedAcrossDeactivation) {
    // QApplication::focusWidget() is null while no window of the program is active, so the window
    // must be active before the first key is sent.
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    QWidget* open = widget("按钮_打开图片");
    QWidget* save = widget("按钮_保存");
    EXPECT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), open);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), open);

    // A second window takes the activation away. The focus was left on 打开图片, not on the button it
    // starts on, so a focus that merely started over would be noticed.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    EXPECT_EQ(QApplication::focusWidget(), open);
}

TEST_F(MainWindowTest, EnterDoesNothingAndEachButtonRunsItsOwnCommand) {
    for (const char* name : {"按钮_保存", "按钮_打开图片"}) {
        widget(name)->setFocus();
        QTest::keyClick(widget(name), Qt::Key_Return);
        QTest::keyClick(widget(name), Qt::Key_Enter);
    }
    // Neither count can be negative, so a sum of zero means that no command ran.
    EXPECT_EQ(gOpenClicks + gSaveClicks, 0);
    EXPECT_NE(window(), nullptr);

    QTest::mouseClick(widget("按钮_打开图片"), Qt::LeftButton);
    EXPECT_EQ(gOpenClicks, 1);
    EXPECT_EQ(gSaveClicks, 0);
    QTest::mouseClick(widget("按钮_保存"), Qt::LeftButton);
    EXPECT_EQ(gSaveClicks, 1);
}

TEST_F(MainWindowTest, RightClickOnTheCaptionOpensTheSystemMenu) {
    auto* frame = dynamic_cast<platform::WindowWidget*>(window());
    ASSERT_NE(frame, nullptr);
    // The point lies in the caption bar. The click returns while the menu is open, so the test can
    // go on and read it.
    QTest::mouseClick(window(), Qt::RightButton, {}, QPoint(100, 10));
    ASSERT_TRUE(frame->systemMenu()->isVisible());
    QStringList texts;
    for (const QAction* action : frame->systemMenu()->actions())
        if (!action->isSeparator()) texts.push_back(action->text());
    // Move and Close at the ends, the output settings between them.
    EXPECT_EQ(texts,
              (QStringList{"移动(&M)", "画质", "紧凑文件", "适应方式", "尺寸", "速度", "徽章", "关闭(&C)"}));
    // Without this the menu would still be visible from the first click and the last check would
    // fail.
    frame->systemMenu()->hide();
    // QTest sends the click to the window itself, whatever child lies at that point, so the window
    // has to tell the caption from the client area by the position.
    QTest::mouseClick(window(), Qt::RightButton, {}, QPoint(100, 100));  // the client area: no menu
    EXPECT_FALSE(frame->systemMenu()->isVisible());
}

// The picture of `vantrel PICTURE`: the word's bytes as they are (a name that is not UTF-8
// included), made absolute; Qt has taken its own options out of argv by then.
TEST(PictureArgument, IsTheFirstWordThatIsNoOptionOrTheOneAfterTwoDashesMadeAbsolute) {
    const std::string here = fs::current_path().string();
    struct Case {
        std::vector<const char*> words;
        std::string picture;
    };
    // The expected text is compared byte for byte. `./sub/..` is resolved although the test makes
    // no folder `sub`. A \x escape takes in every hex digit that follows, so each one here is
    // ended by a dot or a backslash.
    const Case cases[] = {
        {{"vantrel"}, ""},
        {{"vantrel", "photo.jpg"}, here + "/photo.jpg"},
        {{"vantrel", "./sub/../lat\xe9.png"}, here + "/lat\xe9.png"},
        {{"vantrel", "/tmp/a\xff\xfe.bmp", "second.bmp"}, "/tmp/a\xff\xfe.bmp"},
        {{"vantrel", "--reverse", "photo.jpg"}, here + "/photo.jpg"},
        {{"vantrel", "--", "-dash.png"}, here + "/-dash.png"},
        {{"vantrel", "--"}, ""},
        {{"vantrel", ""}, ""},
    };
    for (const Case& c : cases) {
        // Ended with a null pointer like the argv of main, which the count passed below leaves
        // out.
        std::vector<const char*> argv = c.words;
        argv.push_back(nullptr);
        EXPECT_EQ(pictureArgument(static_cast<int>(c.words.size()), argv.data()), c.picture)
            << (c.words.size() > 1 ? c.words[1] : "");
    }
}

// The whole program in a child process, ended the three ways a user ends it.
TEST(ProgramEnd, EscOrTheCloseBoxEndsTheProgramWithStatusZero) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below can't capture anything and find the
        // window and the focus when they run.
        void (*end)();
    };
    // The focus starts on 保存, so one Tab reaches 打开图片. The close box is looked for among the
    // window's direct children only, which leaves out the two command buttons inside the client
    // area.
    const Case cases[] = {
        {"Esc on 按钮_保存", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"Esc on 按钮_打开图片",
         [] {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"the close box",
         [] { window()->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)->click(); }},
    };
    // Made here, not in the child, which ends without removing anything.
    const testfiles::DeathTestFolder shared("vantrel-app", "VANTREL_PROGRAM_END_FOLDER");
    for (const Case& c : cases) {
        // Two things are checked: the child's exit status, which comes from endProgram(), and the
        // text on its standard error, which shows what entryRoutine() returned. The child leaves
        // through _Exit, which neither runs destructors nor flushes streams, hence the explicit
        // flush before it.
        EXPECT_EXIT(
            {
                PortableFolder folder(true, shared.path());
                platform::resetPlatformForTesting();
                QTimer::singleShot(0, [c] {
                    // The timer is set before entryRoutine() is called and fires once its event
                    // loop runs, when the window is there.
                    window()->activateWindow();
                    // Only a note for the failure message, which shows the child's standard error.
                    // The case goes on regardless.
                    if (!QTest::qWaitForWindowActive(window())) std::fprintf(stderr, "not active\n");
                    c.end();
                });
                const int status = entryRoutine();
                std::fprintf(stderr, "entry routine returned %d\n", status);
                std::fflush(nullptr);
                std::_Exit(platform::endProgram(status));
            },
            ::testing::ExitedWithCode(0), "entry routine returned 0")
            << c.what;
    }
}

}  // namespace
}  // namespace vantrel::app
