#pragma once

// Shared by the window's avatar tests: a portable folder with the real artwork and a
// driver that answers the file dialogs and message boxes the commands open.

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "avatar/FrameExpectations.h"
#include "picture/Image.h"

namespace vantrel::avatartest {

namespace fs = std::filesystem;

// A fresh temporary folder laid out as the program's own: img/ copied from the build's
// output folder and an empty r/. RunDirectory() points at it while it lives.
class PortableFolder {
public:
    PortableFolder();
    ~PortableFolder();
    PortableFolder(const PortableFolder&) = delete;
    PortableFolder& operator=(const PortableFolder&) = delete;

    const fs::path& path() const { return m_path; }
    std::string operator/(std::string_view name) const { return (m_path / name).string(); }
    // The frame file r/<frame>.bmp.
    fs::path frameFile(int frame) const;

private:
    const testfiles::ScratchFolder m_scratch{"vantrel-avatar"};
    const fs::path m_path = m_scratch.path();
};

// Answers, from a timer, whatever modal dialog the code under test has open: file dialogs
// from a queue of names (an empty name cancels), message boxes with OK (recorded), and
// the overwrite question of a save dialog with Yes. A file dialog with no answer left is
// cancelled and recorded all the same.
class DialogDriver {
public:
    struct FileDialogSeen {
        bool save = false;
        std::string proposed;  // the path the dialog proposed when it opened
    };

    DialogDriver();
    ~DialogDriver();

    void answer(std::string name) { m_answers.push_back(std::move(name)); }
    std::size_t answersLeft() const { return m_answers.size(); }
    const std::vector<FileDialogSeen>& fileDialogs() const { return m_fileDialogs; }
    // "caption|text" of every message box, in order.
    const std::vector<std::string>& messages() const { return m_messages; }
    // The smaller text below each message (empty for most), in the same order.
    const std::vector<std::string>& reasons() const { return m_reasons; }
    // Where each message box showed, in the same order: whether the program's main window
    // owned it, and how far its centre lay from the main window's (0, 0 when centred).
    struct Placement {
        bool ownedByMainWindow = false;
        QPoint offCentre;
    };
    const std::vector<Placement>& placements() const { return m_placements; }
    // How many times a save dialog asked whether to replace a file (answered Yes).
    int replaceQuestions() const { return m_replaceQuestions; }

private:
    void poll();

    QTimer m_timer;
    QPointer<QWidget> m_pending;  // the dialog or box whose answer is on its way
    std::deque<std::string> m_answers;
    std::vector<FileDialogSeen> m_fileDialogs;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_reasons;
    std::vector<Placement> m_placements;
    int m_replaceQuestions = 0;
};

// Reads a picture file with Qt's reader, as a 24-bit Image; nothing when Qt cannot read it.
std::optional<picture::Image> readWithQt(const fs::path& path);

}  // namespace vantrel::avatartest
