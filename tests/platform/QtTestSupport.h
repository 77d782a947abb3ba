#pragma once

// Shared by the platform and program tests: one QApplication on Qt's offscreen platform,
// and helpers that drive the boxes and dialogs the code under test opens.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>

namespace vantrel::testing {

// Runs `step` on the GUI thread as soon as a top-level widget of type T is visible (polling
// while the code under test sits in the widget's event loop).
template <typename T>
void whenShown(std::function<void(T*)> step, int attemptsLeft = 500) {
    QTimer::singleShot(10, [step = std::move(step), attemptsLeft] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) {
                step(found);
                return;
            }
        }
        if (attemptsLeft > 0) whenShown<T>(step, attemptsLeft - 1);
    });
}

// What a message box shows, in one line for matching: caption|text|icon|buttons.
std::string describeBox(const QMessageBox* box);

}  // namespace vantrel::testing
