// The open and save commands in the real main window on Qt's offscreen platform, driven
// through the real dialogs, with the real artwork in a portable folder of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "../platform/QtTestSupport.h"
#include "AvatarTestSupport.h"
#include "app/MainWindow.h"
#include "app/Program.h"
#include "avatar/FramesLock.h"
#include "cli/CliHarness.h"
#include "picture/BmpEncoder.h"
#include "picture/Decode.h"
#include "platform/Commands.h"
#include "platform/DrawPanelWidget.h"
#include "platform/QtImage.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"
#include "window/Messages.h"

namespace vantrel::avatartest {
namespace {

using app::画板1;
using app::通用对话框1;

constexpr std::size_t kFrameFileBytes = 62'262;  // 54-byte header, 144 rows of 432 bytes
// The message after a save of `gif`: the classic line, then the file's size in whole KB.
std::string savedMessage(const fs::path& gif) {
    return "信息：|生成成功!\n" + std::to_string((fs::file_size(gif) + 512) / 1024) + " KB";
}
const std::string kNotSaved = "信息：|生成失败!";

QWidget* widget(std::string_view name) {
    return platform::componentWidgetForTesting(app::kMainWindowName, name);
}

picture::Image panelSurface() {
    return *picture::decodePicture(画板1.Snapshot());
}

// Offers `urls` to the window as a drag, and drops them when the window takes the drag.
bool dropOnWindow(const QList<QUrl>& urls) {
    QWidget* window = platform::windowWidgetForTesting(app::kMainWindowName);
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

class AvatarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetPlatformForTesting();
        platform::setUpPlatform(app::mainWindowForm(), app::programTables());
        platform::loadStartupWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::windowWidgetForTesting(app::kMainWindowName)));
        ASSERT_TRUE(platform::WriteFileBytes(m_avatarPath, picture::encodeBmp24(m_avatar)));
    }
    void TearDown() override { platform::resetPlatformForTesting(); }

    void click(std::string_view button) { QTest::mouseClick(widget(button), Qt::LeftButton); }
    void open(const std::string& answer) {
        m_driver.answer(answer);
        click("按钮_打开图片");
    }
    void save(const std::string& answer) {
        m_driver.answer(answer);
        click("按钮_保存");
    }

    std::optional<picture::Image> artwork(std::string_view name) const {
        return readPicture(m_folder.path() / "img" / name);
    }
    // What frame `frame` of a save holds: background frame i, the avatar, badge
    // ((i - 1) mod 14) + 1, each taken from the folder's artwork as it is now.
    picture::Image expectedFrame(int frame, const std::optional<picture::Image>& avatar) const {
        return composedFrame(artwork("v" + std::to_string(frame) + ".bmp"), avatar,
                             artwork("u" + std::to_string((frame - 1) % 14 + 1) + ".bmp"));
    }
    // Every frame file: 62,262 bytes, read by Qt's own BMP reader as the expected frame.
    void expectFrameFiles(const std::optional<picture::Image>& avatar) const {
        for (int frame = 1; frame <= 30; ++frame) {
            const fs::path file = m_folder.frameFile(frame);
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_EQ(fs::file_size(file), kFrameFileBytes) << file;
            const std::optional<picture::Image> read = readWithQt(file);
            ASSERT_TRUE(read) << file;
            EXPECT_TRUE(*read == expectedFrame(frame, avatar)) << "frame " << frame;
        }
    }

    PortableFolder m_folder;
    DialogDriver m_driver;
    // Wider than tall, so the stretch to 142 x 142 shows.
    const picture::Image m_avatar = markedPicture(200, 100);
    const std::string m_avatarPath = m_folder / "avatar.bmp";
};

// giflib's reading of a save's animation: thirty 144 x 144 frames at (0, 0), a tenth of
// a second each but none on the last, looping endlessly.
void expectAvatarAnimation(const fs::path& path) {
    const clitest::DecodedGif decoded(readBytes(path));
    ASSERT_TRUE(decoded.ok()) << "giflib error " << decoded.error();
    EXPECT_EQ(decoded->SWidth, 144);
    EXPECT_EQ(decoded->SHeight, 144);
    ASSERT_EQ(decoded.frameCount(), 30);
    EXPECT_EQ(decoded.loopCount(), 0);
    for (int i = 0; i < 30; ++i) {
        const GifImageDesc& image = decoded->SavedImages[i].ImageDesc;
        EXPECT_EQ(image.Left, 0);
        EXPECT_EQ(image.Top, 0);
        EXPECT_EQ(image.Width, 144);
        EXPECT_EQ(image.Height, 144);
        EXPECT_EQ(decoded.control(i).DelayTime, i < 29 ? 10 : 0) << "frame " << i + 1;
    }
}

TEST_F(AvatarWindowTest, OpenThenSaveWritesThirtyFramesAndTheAnimationThatMakeWrites) {
    open(m_avatarPath);
    EXPECT_EQ(通用对话框1.DialogType(), platform::kDialogOpen);
    EXPECT_EQ(通用对话框1.FileName(), m_avatarPath);
    // The preview over background frame 1: the picture stretched, badge 1 over it.
    EXPECT_TRUE(panelSurface() == composedFrame(artwork("v1.bmp"), m_avatar, artwork("u1.bmp")));

    const std::string out = m_folder / "out.gif";
    save(out);
    EXPECT_EQ(m_driver.messages(), std::vector<std::string>{savedMessage(out)});
    ASSERT_EQ(m_driver.fileDialogs().size(), 2u);
    EXPECT_TRUE(m_driver.fileDialogs()[1].save);
    // Beside the picture with the animation's extension, never the picture itself.
    EXPECT_EQ(m_driver.fileDialogs()[1].proposed, m_folder / "avatar.gif");
    EXPECT_EQ(通用对话框1.FileName(), out);
    // The box belongs to the main window and shows centred over it.
    ASSERT_EQ(m_driver.placements().size(), 1u);
    EXPECT_TRUE(m_driver.placements()[0].ownedByMainWindow);
    EXPECT_LE(m_driver.placements()[0].offCentre.manhattanLength(), 2);  // to the pixel, as odd sizes halve
    EXPECT_EQ(通用对话框1.DialogType(), platform::kDialogSave);

    expectFrameFiles(m_avatar);
    expectAvatarAnimation(out);
    // The panel, on its surface and on the screen, is left showing frame 30.
    EXPECT_TRUE(panelSurface() == expectedFrame(30, m_avatar));
    EXPECT_EQ(widget("画板1")->grab().toImage().convertToFormat(QImage::Format_RGB888),
              platform::toQImage(expectedFrame(30, m_avatar)));

    // The batch command draws and assembles the same animation, byte for byte.
    const std::string made = m_folder / "made.gif";
    const clitest::RunResult run = clitest::runCli({"make", "--quiet", m_avatarPath, "-o", made});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(readBytes(made) == readBytes(out));
}

TEST_F(AvatarWindowTest, CancelledDialogsChangeNothingButTheBadgeAndSaveNeedsAPicture) {
    // A cancelled open keeps the empty name and still draws badge 1.
    open("");
    EXPECT_EQ(通用对话框1.FileName(), "");
    EXPECT_TRUE(panelSurface() == composedFrame(artwork("v1.bmp"), std::nullopt, artwork("u1.bmp")));
    // Nothing opened: the save shows no dialog and no message.
    click("按钮_保存");
    EXPECT_EQ(m_driver.fileDialogs().size(), 1u);
    EXPECT_TRUE(m_driver.messages().empty());

    open(m_avatarPath);
    const picture::Image preview = panelSurface();
    save("");
    save("");
    ASSERT_EQ(m_driver.fileDialogs().size(), 4u);
    for (const std::size_t i : {2u, 3u}) {
        EXPECT_TRUE(m_driver.fileDialogs()[i].save);
        EXPECT_EQ(m_driver.fileDialogs()[i].proposed, m_folder / "avatar.gif") << "save " << i - 1;
    }
    EXPECT_TRUE(m_driver.messages().empty());
    EXPECT_TRUE(fs::is_empty(m_folder.path() / "r"));
    EXPECT_EQ(通用对话框1.FileName(), m_avatarPath);
    EXPECT_EQ(通用对话框1.DialogType(), platform::kDialogSave);
    EXPECT_TRUE(panelSurface() == preview);
}

TEST_F(AvatarWindowTest, MissingArtworkGivesThePlainColourOrNoBadgeOnItsFramesOnly) {
    fs::remove(m_folder.path() / "img/v5.bmp");
    fs::remove(m_folder.path() / "img/u3.bmp");  // frames 3 and 17
    open(m_avatarPath);
    // Saved over the picture itself (the proposed name, replacing it is confirmed): the
    // frames still show it, since it was loaded before the dialog.
    save(m_avatarPath);
    EXPECT_EQ(m_driver.messages(), std::vector<std::string>{savedMessage(m_avatarPath)});
    // expectedFrame reads the same artwork: no v5 means the button face, no u3 no badge.
    expectFrameFiles(m_avatar);
    const picture::Image frame5 = *readWithQt(m_folder.frameFile(5));
    const std::uint8_t* corner = frame5.pixel(143, 143);
    EXPECT_EQ(std::vector<int>(corner, corner + 3), (std::vector<int>{240, 240, 240}));
    expectAvatarAnimation(m_avatarPath);
}

TEST_F(AvatarWindowTest, WithoutTheWorkFolderTheSaveFails) {
    fs::remove(m_folder.path() / "r");
    open(m_avatarPath);
    save(m_folder / "out.gif");
    EXPECT_EQ(m_driver.messages(), std::vector<std::string>{kNotSaved});
    EXPECT_FALSE(fs::exists(m_folder.path() / "out.gif"));
    EXPECT_FALSE(fs::exists(m_folder.path() / "r"));  // not created
}

TEST_F(AvatarWindowTest, ASecondSaveTakesTheFirstAnimationsFirstImageAsItsAvatar) {
    open(m_avatarPath);
    const std::string first = m_folder / "first.gif";
    save(first);
    const std::string second = m_folder / "second.gif";
    save(second);
    EXPECT_EQ(m_driver.messages(), (std::vector<std::string>{savedMessage(first), savedMessage(second)}));
    ASSERT_EQ(m_driver.fileDialogs().size(), 3u);
    EXPECT_EQ(m_driver.fileDialogs()[2].proposed, first);

    const std::optional<picture::Image> firstImage = readPicture(first);
    ASSERT_TRUE(firstImage);
    expectFrameFiles(firstImage);
    expectAvatarAnimation(second);

    // The next open proposes the animation just written; its preview keeps frame 30's ring.
    open(m_avatarPath);
    EXPECT_EQ(m_driver.fileDialogs()[3].proposed, second);
    EXPECT_TRUE(panelSurface() == composedFrame(artwork("v30.bmp"), m_avatar, artwork("u1.bmp")));
}

// Runs `step` with the file permissions of an ordinary user: as root (the usual test
// machine) the effective user becomes nobody for the duration, so that a read-only file
// really cannot be written.
template <typename Step>
void asOrdinaryUser(Step step) {
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    step();
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
}

TEST_F(AvatarWindowTest, AnOldFrameThatCannotBeRewrittenFailsTheNextSaveAndIsNotLeftBehind) {
    open(m_avatarPath);
    save(m_folder / "first.gif");
    // Frame 5 of that save stays behind, read-only; every other file and folder is open to
    // everyone, so the next save runs as usual.
    fs::permissions(m_folder.path(), fs::perms::all);
    fs::permissions(m_folder.path() / "r", fs::perms::all);
    for (int frame = 1; frame <= 30; ++frame) {
        const fs::perms readWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
        fs::permissions(m_folder.frameFile(frame), frame == 5 ? fs::perms::owner_read : readWrite);
    }

    const picture::Image other = markedPicture(90, 120);
    ASSERT_TRUE(platform::WriteFileBytes(m_folder / "other.bmp", picture::encodeBmp24(other)));
    fs::permissions(m_folder / "other.bmp", fs::perms::all);
    open(m_folder / "other.bmp");
    const std::string second = m_folder / "second.gif";
    // No folder can be made for the run either, so the frames go to the program folder's r/.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR"), temporary = std::getenv("TMPDIR");
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    ::setenv("TMPDIR", "/nonexistent", 1);
    asOrdinaryUser([&] { save(second); });
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("TMPDIR", temporary.c_str(), 1);

    // A save short of a frame is a failure that says which frame and why, and writes no
    // animation of 29 frames; the first save's frame 5 is not left for a later one.
    EXPECT_EQ(m_driver.messages(),
              (std::vector<std::string>{savedMessage(m_folder / "first.gif"), kNotSaved}));
    ASSERT_EQ(m_driver.reasons().size(), 2u);
    EXPECT_NE(m_driver.reasons()[1].find(m_folder.frameFile(5).string()), std::string::npos)
        << m_driver.reasons()[1];
    EXPECT_NE(m_driver.reasons()[1].find(std::strerror(EACCES)), std::string::npos) << m_driver.reasons()[1];
    EXPECT_FALSE(fs::exists(m_folder.frameFile(5)));
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(AvatarWindowTest, ClicksAndDropsDuringASaveAreIgnored) {
    open(m_avatarPath);
    const std::string out = m_folder / "out.gif";
    m_driver.answer(out);
    // Answers for the dialogs a nested open and a nested save would show; they must stay.
    const std::string other = m_folder / "other.bmp";
    ASSERT_TRUE(platform::WriteFileBytes(other, picture::encodeBmp24(markedPicture(30, 60))));
    m_driver.answer(other);
    m_driver.answer(m_folder / "nested.gif");

    bool duringSave = false;
    QTimer::singleShot(1000, [&] {
        duringSave = fs::exists(m_folder.frameFile(1)) && !fs::exists(m_folder.frameFile(30));
        click("按钮_打开图片");
        click("按钮_保存");
        EXPECT_TRUE(dropOnWindow({QUrl::fromLocalFile(QString::fromStdString(other))}));
    });
    click("按钮_保存");

    EXPECT_TRUE(duringSave);
    EXPECT_EQ(m_driver.answersLeft(), 2u);
    EXPECT_EQ(m_driver.fileDialogs().size(), 2u);
    EXPECT_EQ(m_driver.messages(), std::vector<std::string>{savedMessage(out)});
    EXPECT_EQ(通用对话框1.FileName(), out);
    expectFrameFiles(m_avatar);
    // The same bytes as a save nobody disturbed (which make writes, as the first test shows).
    const std::string made = m_folder / "made.gif";
    ASSERT_EQ(clitest::runCli({"make", "--quiet", m_avatarPath, "-o", made}).status, 0);
    EXPECT_TRUE(readBytes(made) == readBytes(out));
}

// Each way the user closes the window; the real-window test presses Esc and the window
// manager's Alt+F4 on a real display and sees the status.
TEST_F(AvatarWindowTest, AClosingAskedForDuringASaveWaitsForTheAnimationAndSaysNothing) {
    const std::vector<std::pair<std::string, std::function<void(platform::WindowWidget*)>>> closes{
        {"close box",
         [](platform::WindowWidget* window) {
             for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                 if (button->parentWidget() == window) button->click();  // the only button of the frame
         }},
        {"Esc", [](platform::WindowWidget* window) { QTest::keyClick(window, Qt::Key_Escape); }},
        {"Alt+F4",
         [](platform::WindowWidget* window) { QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier); }},
        {"menu",
         [](platform::WindowWidget* window) {
             QList<QAction*> actions = window->systemMenu()->actions();
             actions.back()->trigger();  // Close
         }},
    };
    const std::string made = m_folder / "made.gif";
    ASSERT_EQ(clitest::runCli({"make", "--quiet", m_avatarPath, "-o", made}).status, 0);
    for (const auto& entry : closes) {
        // Named, not bound: a lambda below uses it.
        const std::string& how = entry.first;
        const std::function<void(platform::WindowWidget*)>& close = entry.second;
        SCOPED_TRACE(how);
        if (!platform::windowWidgetForTesting(app::kMainWindowName)) SetUp();
        open(m_avatarPath);
        auto* window =
            static_cast<platform::WindowWidget*>(platform::windowWidgetForTesting(app::kMainWindowName));
        bool stayedOpen = false;
        QTimer::singleShot(700, [&] {
            close(window);
            stayedOpen =
                window->isVisible() && platform::windowWidgetForTesting(app::kMainWindowName) == window;
        });
        const std::string out = m_folder / ("out-" + how + ".gif");
        save(out);

        EXPECT_TRUE(stayedOpen);
        // Closed once the animation was written, without its message.
        EXPECT_EQ(platform::windowWidgetForTesting(app::kMainWindowName), nullptr);
        EXPECT_TRUE(m_driver.messages().empty());
        expectFrameFiles(m_avatar);
        EXPECT_TRUE(readBytes(made) == readBytes(out));
    }
}

// The bytes of a few files that give no picture: a format Vantrel does not read, damaged
// pictures, an empty file.
struct UnreadableFile {
    std::string name;
    Bytes bytes;
};

std::vector<UnreadableFile> unreadableFiles() {
    const auto text = [](std::string_view chars, std::size_t padTo) {
        Bytes bytes(chars.begin(), chars.end());
        bytes.resize(padTo, 0x5A);
        return bytes;
    };
    return {
        {"photo.webp", text(std::string_view("RIFF\x40\0\0\0WEBPVP8 ", 16), 72)},
        // A TIFF header whose first directory is filler.
        {"scan.tiff", text(std::string_view("II*\0\x08\0\0\0", 8), 64)},
        // A JPEG's start marker and then nothing a decoder can use.
        {"damaged.jpg", text(std::string_view("\xFF\xD8\xFF\xDB\x00\x43\x00", 7), 200)},
        {"empty.bmp", {}},
    };
}

TEST_F(AvatarWindowTest, AnOpenOrADropThatGivesNoPictureSaysWhyAndKeepsThePictureBefore) {
    open(m_avatarPath);
    const picture::Image preview = panelSurface();
    std::vector<std::string> expected;
    std::size_t boxes = 0;
    const auto expectKept = [&](const std::string& path, const std::string& how) {
        expected.push_back("信息：|" +
                           window::messages::withPath(window::messages::kCannotOpenPicture, path));
        EXPECT_EQ(m_driver.messages(), expected) << how;
        ASSERT_EQ(m_driver.reasons().size(), ++boxes) << how;
        EXPECT_NE(m_driver.reasons().back(), "") << how;
        EXPECT_TRUE(m_driver.placements().back().ownedByMainWindow) << how;
        EXPECT_LE(m_driver.placements().back().offCentre.manhattanLength(), 2) << how;
        EXPECT_EQ(通用对话框1.FileName(), m_avatarPath) << how;
        EXPECT_TRUE(panelSurface() == preview) << how;
    };
    for (const UnreadableFile& file : unreadableFiles()) {
        const std::string path = m_folder / file.name;
        ASSERT_TRUE(platform::WriteFileBytes(path, file.bytes));
        open(path);
        expectKept(path, "opened " + file.name);
        EXPECT_TRUE(dropOnWindow({QUrl::fromLocalFile(QString::fromStdString(path))}));
        expectKept(path, "dropped " + file.name);
    }
    EXPECT_EQ(m_driver.reasons()[6], "the file is empty");
    // A file gone before it was dropped: the system says why.
    const std::string gone = m_folder / "gone.png";
    EXPECT_TRUE(dropOnWindow({QUrl::fromLocalFile(QString::fromStdString(gone))}));
    expectKept(gone, "dropped a missing file");
    EXPECT_EQ(m_driver.reasons().back(), std::strerror(ENOENT));

    // The picture kept is the one the save makes: the animation make writes for it.
    const std::string out = m_folder / "out.gif";
    save(out);
    EXPECT_EQ(m_driver.messages().back(), savedMessage(out));
    const std::string made = m_folder / "made.gif";
    ASSERT_EQ(clitest::runCli({"make", "--quiet", m_avatarPath, "-o", made}).status, 0);
    EXPECT_TRUE(readBytes(made) == readBytes(out));
}

TEST_F(AvatarWindowTest, ASaveWhosePictureNoLongerDecodesFailsWithTheReasonAndWritesNothing) {
    const std::string picture = m_folder / "changing.bmp";
    fs::copy_file(m_avatarPath, picture);
    open(picture);
    // Removed, then replaced by bytes that are no picture: neither asks where to save.
    fs::remove(picture);
    click("按钮_保存");
    ASSERT_TRUE(platform::WriteFileBytes(picture, unreadableFiles()[0].bytes));
    click("按钮_保存");

    EXPECT_EQ(m_driver.fileDialogs().size(), 1u);
    EXPECT_EQ(m_driver.messages(), (std::vector<std::string>{kNotSaved, kNotSaved}));
    const std::string what = window::messages::withPath(window::messages::kCannotOpenPicture, picture);
    ASSERT_EQ(m_driver.reasons().size(), 2u);
    EXPECT_EQ(m_driver.reasons()[0], window::messages::reasonLine(what, std::strerror(ENOENT)));
    EXPECT_EQ(m_driver.reasons()[1].rfind(what + std::string(window::messages::kReasonSeparator), 0), 0u)
        << m_driver.reasons()[1];
    EXPECT_TRUE(fs::is_empty(m_folder.path() / "r"));
    EXPECT_FALSE(fs::exists(m_folder / "changing.gif"));
    EXPECT_EQ(通用对话框1.FileName(), picture);
}

TEST_F(AvatarWindowTest, TheSaveProposesTheAnimationBesideThePictureAndNeverThePictureItself) {
    // The names say nothing of the contents (a BMP each), which is what the window reads.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"photo.jpg", "photo.gif"},
        {"shot.png", "shot.gif"},
        {"portrait", "portrait.gif"},
        {"earlier.gif", "earlier.gif"},  // saving again proposes the animation written last
    };
    for (const auto& [name, proposed] : cases) {
        fs::copy_file(m_avatarPath, m_folder.path() / name);
        open(m_folder / name);
        save("");
        EXPECT_EQ(m_driver.fileDialogs().back().proposed, m_folder / proposed) << name;
        EXPECT_EQ(通用对话框1.FileName(), m_folder / name) << name;
    }

    // Accepting the proposal writes the animation beside the photo and leaves the photo be.
    const std::string photo = m_folder / "photo.jpg";
    const Bytes photoBytes = readBytes(photo);
    open(photo);
    save(m_folder / "photo.gif");
    const std::string made = m_folder / "made.gif";
    ASSERT_EQ(clitest::runCli({"make", "--quiet", photo, "-o", made}).status, 0);
    EXPECT_TRUE(readBytes(photo) == photoBytes);
    EXPECT_TRUE(readBytes(m_folder / "photo.gif") == readBytes(made));
    EXPECT_EQ(m_driver.replaceQuestions(), 0);
    EXPECT_EQ(m_driver.messages(), std::vector<std::string>{savedMessage(m_folder / "photo.gif")});

    // A name typed without an extension gets .gif, and the question whether to replace a
    // file asks about that name.
    ASSERT_TRUE(platform::WriteFileBytes(m_folder / "typed.gif", Bytes{1, 2, 3}));
    open(photo);
    save(m_folder / "typed");
    EXPECT_EQ(m_driver.replaceQuestions(), 1);
    EXPECT_FALSE(fs::exists(m_folder / "typed"));
    EXPECT_TRUE(readBytes(m_folder / "typed.gif") == readBytes(made));
    EXPECT_EQ(通用对话框1.FileName(), m_folder / "typed.gif");
    EXPECT_EQ(m_driver.messages(), (std::vector<std::string>{savedMessage(m_folder / "photo.gif"),
                                                             savedMessage(m_folder / "typed.gif")}));
}

TEST_F(AvatarWindowTest, ASaveWaitsWithoutFreezingWhileAnotherHoldsTheWorkFolder) {
    open(m_avatarPath);
    std::optional<avatar::FramesLock> other(std::in_place, (m_folder.path() / "r").string());
    ASSERT_EQ(other->tryTake(), avatar::FramesLock::Attempt::Held);
    bool waited = false;
    QTimer::singleShot(800, [&] {
        // The window ran this timer while the save waited: it stays responsive, and a click
        // meanwhile is ignored as during any save.
        click("按钮_打开图片");
        waited = !fs::exists(m_folder.frameFile(1)) && m_driver.fileDialogs().size() == 2u;
        other.reset();  // the other save is done
    });
    const std::string out = m_folder / "out.gif";
    save(out);

    EXPECT_TRUE(waited);
    EXPECT_EQ(m_driver.messages(), std::vector<std::string>{savedMessage(out)});
    const std::string made = m_folder / "made.gif";
    ASSERT_EQ(clitest::runCli({"make", "--quiet", m_avatarPath, "-o", made}).status, 0);
    EXPECT_TRUE(readBytes(made) == readBytes(out));
}

// The window's save and the batch command's, both writing their frames into r/: each
// animation is its own picture's, as make writes it alone.
TEST_F(AvatarWindowTest, TwoProcessesSavingFromOneFolderAtOnceEachWriteTheirOwnAnimation) {
    const std::string other = m_folder / "other.bmp";
    ASSERT_TRUE(platform::WriteFileBytes(other, picture::encodeBmp24(markedPicture(60, 130))));
    open(m_avatarPath);
    std::thread batch;
    clitest::RunResult batchRun;
    const std::string batchOut = m_folder / "batch.gif";
    QTimer::singleShot(500, [&] {
        batch = std::thread([&] {
            batchRun = clitest::runCli(
                {"make", "--quiet", "--frames-dir", (m_folder.path() / "r").string(), other, "-o", batchOut});
        });
    });
    const std::string out = m_folder / "out.gif";
    save(out);
    ASSERT_TRUE(batch.joinable());
    batch.join();

    ASSERT_EQ(batchRun.status, 0) << batchRun.err;
    EXPECT_EQ(m_driver.messages(), std::vector<std::string>{savedMessage(out)});
    for (const auto& [picture, animation] : {std::pair{m_avatarPath, out}, std::pair{other, batchOut}}) {
        const std::string made = m_folder / "made.gif";
        ASSERT_EQ(clitest::runCli({"make", "--quiet", picture, "-o", made}).status, 0);
        EXPECT_TRUE(readBytes(made) == readBytes(animation)) << animation;
    }
}

TEST_F(AvatarWindowTest, AFailedSaveSaysWhyOnALineBelowItsMessage) {
    // A folder the user may not write into.
    fs::permissions(m_folder.path(), fs::perms::all);
    fs::permissions(m_folder.path() / "r", fs::perms::all);
    fs::permissions(m_avatarPath, fs::perms::all);
    const fs::path locked = m_folder.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    open(m_avatarPath);
    const std::string target = (locked / "out.gif").string();
    asOrdinaryUser([&] { save(target); });

    EXPECT_EQ(m_driver.messages(), std::vector<std::string>{kNotSaved});
    ASSERT_EQ(m_driver.reasons().size(), 1u);
    EXPECT_EQ(m_driver.reasons()[0],
              window::messages::reasonLine(
                  window::messages::withPath(window::messages::kCannotWriteAnimation, target),
                  std::strerror(EACCES)));
    EXPECT_TRUE(m_driver.placements()[0].ownedByMainWindow);
    EXPECT_FALSE(fs::exists(target));
    // No animation to save again: the picture stays the one the next save takes.
    EXPECT_EQ(通用对话框1.FileName(), m_avatarPath);
}

TEST_F(AvatarWindowTest, ADroppedFileIsOpenedAsIfChosenInTheDialog) {
    通用对话框1.SetDialogType(platform::kDialogSave);
    // Only a local file that is not a folder is taken; the first of several.
    EXPECT_FALSE(dropOnWindow({QUrl("https://example.org/avatar.png")}));
    EXPECT_FALSE(dropOnWindow({QUrl::fromLocalFile(QString::fromStdString(m_folder.path().string()))}));
    EXPECT_EQ(通用对话框1.FileName(), "");
    EXPECT_TRUE(panelSurface() == *artwork("v1.bmp"));

    // A folder dragged along with the file is passed over, not a reason to refuse the drop.
    EXPECT_TRUE(dropOnWindow({QUrl("https://example.org/a.png"),
                              QUrl::fromLocalFile(QString::fromStdString(m_folder.path().string())),
                              QUrl::fromLocalFile(QString::fromStdString(m_avatarPath)),
                              QUrl::fromLocalFile(QString::fromStdString(m_folder / "other.bmp"))}));
    EXPECT_EQ(通用对话框1.DialogType(), platform::kDialogOpen);
    EXPECT_EQ(通用对话框1.FileName(), m_avatarPath);
    EXPECT_TRUE(panelSurface() == composedFrame(artwork("v1.bmp"), m_avatar, artwork("u1.bmp")));
    EXPECT_TRUE(m_driver.fileDialogs().empty());
}

// A name that is not UTF-8 (Latin-1 "é", say) reaches the file system as the bytes it is,
// and a message shows those bytes escaped.
TEST_F(AvatarWindowTest, ADroppedFileWhoseNameIsNotUtf8IsOpenedAndNamedEscaped) {
    const std::string name = m_folder.path().string() + "/lat\xe9.bmp";
    ASSERT_TRUE(platform::WriteFileBytes(name, picture::encodeBmp24(m_avatar)));
    // What a file manager drops: the URL with the byte percent-encoded.
    const QUrl url = QUrl::fromEncoded("file://" + QByteArray::fromStdString(name).toPercentEncoding("/"));
    EXPECT_TRUE(dropOnWindow({url}));
    EXPECT_EQ(通用对话框1.FileName(), name);
    EXPECT_TRUE(panelSurface() == composedFrame(artwork("v1.bmp"), m_avatar, artwork("u1.bmp")));
    EXPECT_TRUE(m_driver.messages().empty());

    const std::string damaged = m_folder.path().string() + "/bad\xe9\n.png";
    ASSERT_TRUE(platform::WriteFileBytes(damaged, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
    EXPECT_TRUE(dropOnWindow(
        {QUrl::fromEncoded("file://" + QByteArray::fromStdString(damaged).toPercentEncoding("/"))}));
    ASSERT_EQ(m_driver.messages().size(), 1u);
    EXPECT_EQ(m_driver.messages()[0], "信息：|无法打开图片 " + m_folder.path().string() + "/bad\\xe9\\n.png");
    EXPECT_EQ(通用对话框1.FileName(), name);
}

// The first decoding held in the decoding thread until the test lets it go (or ten seconds
// pass); the later ones (the badge, say) run on. The decoding thread may outlive the test (a
// close ends the open without waiting for it), so what it touches is shared with it.
class HeldDecoding {
public:
    HeldDecoding() {
        platform::setDecodeHookForTesting([state = m_state] {
            std::unique_lock lock(state->mutex);
            if (state->started) return;
            state->thread = std::this_thread::get_id();
            state->started = true;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state->released; });
            state->finished = true;
        });
    }
    ~HeldDecoding() {
        release();
        platform::setDecodeHookForTesting({});
    }
    void release() {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }
    bool started() {
        std::lock_guard lock(m_state->mutex);
        return m_state->started;
    }
    // Whether the decoding is held now.
    bool holding() {
        std::lock_guard lock(m_state->mutex);
        return m_state->started && !m_state->finished;
    }
    std::thread::id thread() {
        std::lock_guard lock(m_state->mutex);
        return m_state->thread;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        bool released = false;
        bool finished = false;
        std::thread::id thread;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

bool panelBusy() {
    return dynamic_cast<platform::DrawPanelWidget&>(*widget("画板1")).busy();
}

// A slow picture (a large progressive JPEG takes seconds) is decoded off the window's
// thread: meanwhile the window goes on processing its messages, the panel shows that it is
// busy, and clicks and drops are ignored as during any command; then the picture shows.
TEST_F(AvatarWindowTest, APictureDecodesOffTheWindowsThreadWhileThePanelShowsItIsBusy) {
    HeldDecoding held;
    const std::string other = m_folder / "other.bmp";
    ASSERT_TRUE(platform::WriteFileBytes(other, picture::encodeBmp24(markedPicture(30, 60))));
    bool seenMeanwhile = false;
    QTimer::singleShot(0, [&] {
        while (!held.started()) QTest::qWait(5);
        seenMeanwhile = true;
        EXPECT_TRUE(panelBusy());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        EXPECT_TRUE(panelSurface() == *artwork("v1.bmp"));  // the veil is not in the surface
        click("按钮_打开图片");
        click("按钮_保存");
        EXPECT_TRUE(dropOnWindow({QUrl::fromLocalFile(QString::fromStdString(other))}));
        EXPECT_TRUE(m_driver.fileDialogs().empty());
        held.release();
    });
    EXPECT_TRUE(dropOnWindow({QUrl::fromLocalFile(QString::fromStdString(m_avatarPath))}));
    EXPECT_TRUE(seenMeanwhile);
    EXPECT_NE(held.thread(), std::this_thread::get_id());
    EXPECT_FALSE(panelBusy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(通用对话框1.FileName(), m_avatarPath);
    EXPECT_TRUE(panelSurface() == composedFrame(artwork("v1.bmp"), m_avatar, artwork("u1.bmp")));
    EXPECT_TRUE(m_driver.messages().empty());
}

// A close during the decoding ends the command at once, without waiting for the picture:
// nothing is drawn, nothing said, and the window goes; the decoding ends on its own.
TEST_F(AvatarWindowTest, ACloseDuringADecodingEndsTheOpenAtOnce) {
    HeldDecoding held;
    QPointer<QWidget> window = platform::windowWidgetForTesting(app::kMainWindowName);
    QTimer::singleShot(0, [&] {
        while (!held.started()) QTest::qWait(5);
        window->close();
    });
    EXPECT_TRUE(dropOnWindow({QUrl::fromLocalFile(QString::fromStdString(m_avatarPath))}));
    // Back while the decoding is still held.
    EXPECT_TRUE(held.holding());
    QTest::qWait(50);
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_TRUE(m_driver.messages().empty());
    held.release();
}

}  // namespace
}  // namespace vantrel::avatartest
