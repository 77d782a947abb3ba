// The platform commands and the component operations on a loaded test window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <array>
#include <filesystem>
#include <fstream>
#include <thread>

#include "QtTestSupport.h"
#include "TestForm.h"
#include "picture/BmpEncoder.h"
#include "picture/Decode.h"
#include "io/FileDescriptor.h"
#include "platform/Commands.h"
#include "platform/Components.h"
#include "platform/IconSet.h"
#include "platform/QtImage.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"

namespace vantrel::platform {
namespace {

namespace fs = std::filesystem;

// Clicks the dialog's Open or Save button, as the user would after typing a name.
void clickAccept(QFileDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) return button->click();
    FAIL() << "no accept button";
}

// Puts `name` into the dialog's name field, as if the user had typed it over the proposed
// one. (selectFile leaves a name field that already has the keyboard focus alone, so it
// would race with the dialog.) Typing also drops the selection of the proposed file in the
// list, which setting the text alone does not do.
void typeName(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel()) view->selectionModel()->clearSelection();
    edit->setText(name);
}
using testing::kTestWindow;
using testing::对话框;
using testing::画板;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vantrel-platform-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(m_path); }
    std::string operator/(std::string_view name) const { return (m_path / name).string(); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A red-on-blue picture, asymmetric so swapped channels and flipped rows show.
picture::Image redMarkOnBlue(int width, int height) {
    picture::Image image = *picture::Image::create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            const bool mark = x < width / 3 && y < height / 2;
            p[0] = mark ? 0 : 200;  // blue
            p[1] = static_cast<std::uint8_t>(x * 7);
            p[2] = mark ? 220 : 0;  // red
        }
    return image;
}

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPlatformForTesting();
        setUpPlatform(testing::kTestForm, testing::testTables());
        loadStartupWindow();
    }
    void TearDown() override {
        resetPlatformForTesting();
        testing::onClicked = {};
    }
    // The panel's surface as the snapshot gives it, decoded independently of the encoder.
    static picture::Image panelPixels() { return *picture::decodePicture(画板.Snapshot()); }
};

TEST(FileCommands, WriteThenReadWholeFiles) {
    TempFolder folder;
    const std::string path = folder / "out.bin";
    const Bytes first{1, 2, 3};
    const Bytes empty;
    const Bytes second{4, 5};
    EXPECT_TRUE(WriteFileBytes(path, first, empty, second));
    EXPECT_EQ(ReadFileBytes(path), (Bytes{1, 2, 3, 4, 5}));
    // An existing file is truncated, not appended to.
    EXPECT_TRUE(WriteFileBytes(path, Bytes{9}));
    EXPECT_EQ(ReadFileBytes(path), (Bytes{9}));
    EXPECT_TRUE(WriteFileBytes(path, empty));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(FileCommands, FailuresAreResultsNotMessages) {
    TempFolder folder;
    const std::string missingFolder = folder / "no-such-folder";
    EXPECT_FALSE(WriteFileBytes(missingFolder + "/f.bmp", Bytes{1}));
    EXPECT_FALSE(fs::exists(missingFolder));
    EXPECT_FALSE(WriteFileBytes("", Bytes{1}));
    EXPECT_FALSE(WriteFileBytes(folder.path().string(), Bytes{1}));  // a folder

    EXPECT_TRUE(ReadFileBytes("").empty());
    EXPECT_TRUE(ReadFileBytes(folder / "missing").empty());
    EXPECT_TRUE(ReadFileBytes(folder.path().string()).empty());
    EXPECT_TRUE(ReadFileBytes("/dev/zero").empty());  // a device would never end
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(ReadFileBytes(fifo).empty());  // no writer: must not wait for one
}

TEST(FileCommands, WritingToAPipeWithNoReaderFailsAtOnce) {
    TempFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // In a child, so that a write that waits for a reader ends in SIGALRM, not a hung run.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        ::_exit(WriteFileBytes(fifo, Bytes{1}) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(FileCommands, WritingToAPipeWithAReaderWaitsForIt) {
    TempFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    ASSERT_GE(reader.get(), 0);
    ASSERT_TRUE(clearNonBlocking(reader.get()));
    // Holds the pipe open, so the reader sees no end before the write under test begins.
    FileDescriptor keeper(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    ASSERT_GE(keeper.get(), 0);
    // Far more than a pipe holds: a writer left non-blocking would fail with EAGAIN.
    const Bytes bytes(1 << 20, 7);
    std::size_t received = 0;
    std::thread drain([&] {
        std::array<std::uint8_t, 4096> buffer{};
        ssize_t got = 0;
        while ((got = ::read(reader.get(), buffer.data(), buffer.size())) > 0)
            received += static_cast<std::size_t>(got);
    });
    EXPECT_TRUE(WriteFileBytes(fifo, bytes));
    keeper.close();
    drain.join();
    EXPECT_EQ(received, bytes.size());
}

TEST(TextCommands, ToTextAndRunDirectory) {
    EXPECT_EQ(ToText(0), "0");
    EXPECT_EQ(ToText(30), "30");
    EXPECT_EQ(ToText(-14), "-14");
    EXPECT_EQ(ToText(INT64_MIN), "-9223372036854775808");

    const std::string folder = RunDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_EQ(fs::path(folder), fs::canonical("/proc/self/exe").parent_path());
    setRunDirectoryForTesting("/tmp/portable/");
    EXPECT_EQ(RunDirectory(), "/tmp/portable");
    setRunDirectoryForTesting("");
    EXPECT_EQ(RunDirectory(), folder);
}

TEST(MessageCommands, DelayOfZeroOrLessProcessesNothing) {
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    Delay(0);
    Delay(-100);
    EXPECT_FALSE(fired);
    PumpMessages();
    EXPECT_TRUE(fired);
}

TEST(MessageCommands, DelayProcessesMessagesForAtLeastItsTime) {
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    QTimer::singleShot(5, [&] { ++fired; });
    QElapsedTimer elapsed;
    elapsed.start();
    Delay(30);
    EXPECT_GE(elapsed.elapsed(), 30);
    EXPECT_EQ(fired, 2);
}

TEST(MessageCommands, ShowMessageStyleZeroIsOneOkButtonWithTheDefaultCaption) {
    std::string seen;
    bool applicationModal = false;
    testing::whenShown<QMessageBox>([&](QMessageBox* box) {
        seen = testing::describeBox(box);
        applicationModal = box->windowModality() == Qt::ApplicationModal && !box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ShowMessage("生成成功!", 0), MessageButton::Ok);
    EXPECT_EQ(seen, "信息：|生成成功!|icon0|accept");
    EXPECT_TRUE(applicationModal);

    testing::whenShown<QMessageBox>([&](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    EXPECT_EQ(ShowMessage("?", kMessageYesNo | kMessageIconQuestion, "标题"), MessageButton::No);
}

TEST_F(CommandsTest, LoadPictureGivesZeroForWhatDoesNotDecode) {
    TempFolder folder;
    const Bytes bmp = picture::encodeBmp24(redMarkOnBlue(4, 3));
    const std::string good = folder / "good.bmp";
    ASSERT_TRUE(WriteFileBytes(good, bmp));
    EXPECT_NE(LoadPicture(good), 0);
    EXPECT_NE(LoadPicture(ByteView(bmp)), 0);

    Bytes damaged = bmp;
    damaged.resize(30);
    const Bytes cases[] = {{}, {'B', 'M', 0, 0, 0}, {'X', 'Y', 'Z', 1, 2, 3, 4, 5}, damaged};
    for (const Bytes& bytes : cases) EXPECT_EQ(LoadPicture(ByteView(bytes)), 0) << bytes.size();
    EXPECT_EQ(LoadPicture(std::string_view()), 0);
    EXPECT_EQ(LoadPicture(folder / "missing.bmp"), 0);
}

TEST_F(CommandsTest, DrawPictureStretchesCopiesAndIgnoresUnknownNumbers) {
    画板.SetBackgroundPicture(picture::encodeBmp24(redMarkOnBlue(64, 48)));
    const picture::Image before = panelPixels();
    画板.DrawPicture(0, 0, 0);
    画板.DrawPicture(12345, 0, 0);
    EXPECT_EQ(panelPixels(), before);

    // A 2 x 1 picture (white, black) stretched over the panel's left 10 x 6 corner.
    picture::Image two = *picture::Image::create(2, 1);
    std::fill(two.pixel(0, 0), two.pixel(0, 0) + 3, 255);
    const PictureNumber number = LoadPicture(ByteView(picture::encodeBmp24(two)));
    ASSERT_NE(number, 0);
    画板.DrawPicture(number, 0, 0, 10, 6, 1);
    const picture::Image after = panelPixels();
    EXPECT_EQ(after.pixel(0, 0)[0], 255);
    EXPECT_EQ(after.pixel(9, 5)[0], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(after.pixel(10, 0), after.pixel(10, 0) + 3),
              std::vector<std::uint8_t>(before.pixel(10, 0), before.pixel(10, 0) + 3));
    // A copy mode that names none draws nothing.
    画板.DrawPicture(number, 0, 0, 64, 48, 9);
    EXPECT_EQ(panelPixels(), after);
}

TEST_F(CommandsTest, PanelShowsItsSurfaceAndItsBackColourWithoutBackground) {
    PumpMessages();
    QWidget* panel = componentWidgetForTesting(kTestWindow, "画板");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->grab().toImage().pixelColor(5, 5), QColor(0, 0, 255));  // BackColor 0x00FF0000

    const picture::Image picture = redMarkOnBlue(64, 48);
    画板.SetBackgroundPicture(picture::encodeBmp24(picture));
    PumpMessages();
    const QImage shown = panel->grab().toImage().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(shown, toQImage(picture));
    // Bytes that do not decode are dropped; the panel takes its back colour.
    画板.SetBackgroundPicture(Bytes{'B', 'M', 1, 2, 3, 4, 5});
    EXPECT_TRUE(画板.BackgroundPicture().empty());
    EXPECT_EQ(panel->grab().toImage().pixelColor(63, 47), QColor(0, 0, 255));
}

TEST_F(CommandsTest, PicturesAreReleasedWhenTheirHandlerReturns) {
    static Bytes bmp;
    bmp = picture::encodeBmp24(redMarkOnBlue(2, 2));
    static std::size_t insideInner = 0;
    static std::size_t afterInner = 0;
    static PictureNumber outer = 0;
    static Handler inner = [] {
        LoadPicture(ByteView(bmp));
        insideInner = loadedPictureCountForTesting();
    };
    dispatchHandler([] {
        outer = LoadPicture(ByteView(bmp));
        dispatchHandler(inner);  // a nested handler, as from PumpMessages
        afterInner = loadedPictureCountForTesting();
        画板.DrawPicture(outer, 0, 0);  // still valid here
    });
    EXPECT_EQ(insideInner, 2u);
    EXPECT_EQ(afterInner, 1u);
    EXPECT_EQ(loadedPictureCountForTesting(), 0u);
    EXPECT_EQ(panelPixels().pixel(0, 0)[2], 0);  // (0, 0) is blue in the picture
}

// Drives the real file dialog: fills its name field and accepts, or cancels. A name the
// dialog refuses brings up its warning box, which is closed, and then the dialog is cancelled.
void answerFileDialog(std::string name, std::string* title = nullptr) {
    testing::whenShown<QFileDialog>([name, title](QFileDialog* dialog) {
        if (title) *title = dialog->windowTitle().toStdString();
        if (name.empty()) return dialog->reject();
        typeName(dialog, QString::fromStdString(name));
        QPointer<QFileDialog> guard(dialog);
        testing::whenShown<QMessageBox>(
            [guard](QMessageBox* box) {
                if (guard && box->parentWidget() == guard) box->done(QMessageBox::Ok);
            },
            100);
        clickAccept(dialog);
        if (guard && guard->isVisible()) guard->reject();
    });
}

TEST_F(CommandsTest, FileDialogOpensConfirmsAndCancels) {
    TempFolder folder;
    const std::string picture = folder / "avatar.bmp";
    ASSERT_TRUE(WriteFileBytes(picture, Bytes{1}));

    EXPECT_EQ(对话框.DialogType(), kDialogOpen);
    EXPECT_EQ(对话框.FileName(), "");
    std::string title;
    answerFileDialog(picture, &title);
    EXPECT_TRUE(对话框.Show());
    EXPECT_EQ(title, "Open");  // the dialog's own title: the form gives none
    EXPECT_EQ(对话框.FileName(), picture);

    answerFileDialog({});
    EXPECT_FALSE(对话框.Show());
    EXPECT_EQ(对话框.FileName(), picture);  // kept on cancel

    // Opening wants an existing file.
    answerFileDialog(folder / "missing.bmp");
    EXPECT_FALSE(对话框.Show());
    EXPECT_EQ(对话框.FileName(), picture);
}

TEST_F(CommandsTest, SaveDialogProposesTheNameAndWantsAnExistingFolder) {
    TempFolder folder;
    const std::string proposed = folder / "avatar.bmp";
    对话框.SetFileName(proposed);
    对话框.SetDialogType(kDialogSave);

    std::string seenName;
    std::string title;
    testing::whenShown<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle().toStdString();
        seenName = dialog->selectedFiles().value(0).toStdString();
        typeName(dialog, "out.gif");  // a bare name, in the proposed folder
        clickAccept(dialog);
    });
    EXPECT_TRUE(对话框.Show());
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(seenName, proposed);
    EXPECT_EQ(对话框.FileName(), folder / "out.gif");

    answerFileDialog(folder / "no-folder/out.gif");
    EXPECT_FALSE(对话框.Show());
    EXPECT_EQ(对话框.FileName(), folder / "out.gif");
    EXPECT_EQ(对话框.DialogType(), kDialogSave);
}

TEST(QtImage, ConvertsBothWaysWithoutSwappingOrFlipping) {
    const picture::Image image = redMarkOnBlue(5, 4);
    const QImage converted = toQImage(image);
    EXPECT_EQ(converted.pixelColor(0, 0), QColor(220, 0, 0));
    EXPECT_EQ(converted.pixelColor(4, 3), QColor(0, 28, 200));
    EXPECT_EQ(fromQImage(converted), image);

    picture::Image covered = image;
    ASSERT_TRUE(covered.addCoverage());
    covered.coverage()[1] = 0;
    const QImage withAlpha = toQImage(covered);
    EXPECT_EQ(qAlpha(withAlpha.pixel(1, 0)), 0);
    EXPECT_EQ(fromQImage(withAlpha), covered);
}

TEST(IconSet, DecodesEveryImageOfAnIconFile) {
    // Two entries, 2 x 2 and 3 x 1, 24-bit, with AND masks (the second one's first pixel clear).
    auto entryData = [](int width, int height, std::uint8_t mask) {
        Bytes data(40, 0);
        auto put32 = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        put32(0, 40);
        put32(4, width);
        put32(8, height * 2);  // XOR and AND bitmaps
        data[12] = 1;
        data[14] = 24;
        const int xorRow = (width * 3 + 3) / 4 * 4;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                data.push_back(10);
                data.push_back(20);
                data.push_back(static_cast<std::uint8_t>(30 + x));
            }
            for (int pad = width * 3; pad < xorRow; ++pad) data.push_back(0);
        }
        for (int y = 0; y < height; ++y) data.insert(data.end(), {mask, 0, 0, 0});
        return data;
    };
    const Bytes first = entryData(2, 2, 0x00);
    const Bytes second = entryData(3, 1, 0x80);
    Bytes file{0, 0, 1, 0, 2, 0};
    auto entry = [&](int width, int height, const Bytes& data, std::uint32_t offset) {
        file.insert(file.end(),
                    {static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height), 0, 0, 1, 0, 24, 0});
        for (std::uint32_t v : {static_cast<std::uint32_t>(data.size()), offset})
            for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    entry(2, 2, first, 38);
    entry(3, 1, second, static_cast<std::uint32_t>(38 + first.size()));
    file.insert(file.end(), first.begin(), first.end());
    file.insert(file.end(), second.begin(), second.end());

    const std::vector<picture::Image> images = decodeIconImages(file);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width(), 2);
    EXPECT_EQ(images[1].width(), 3);
    EXPECT_EQ(images[1].pixel(2, 0)[2], 32);
    ASSERT_TRUE(images[1].hasCoverage());
    EXPECT_EQ(images[1].coverage()[0], 0);
    EXPECT_EQ(images[1].coverage()[1], 255);

    // A directory that points past the end gives what it can, never reads beyond.
    Bytes cut(file.begin(), file.begin() + 38 + static_cast<std::ptrdiff_t>(first.size()) + 4);
    EXPECT_EQ(decodeIconImages(cut).size(), 1u);
    EXPECT_TRUE(decodeIconImages(Bytes{0, 0, 1, 0, 200, 0}).empty());
}

}  // namespace
}  // namespace vantrel::platform
