#pragma once

// Dropping a file on a window. Private to the platform.

#include <functional>
#include <string_view>

class QWidget;

namespace vantrel::platform {

// What a window does with the path of a local file dropped on it.
using FileDropped = std::function<void(std::string_view path)>;

// Makes `window` take a dropped local file (the first local file of a drop that is not a
// folder; folders and remote links are passed over, and a drop of nothing else is refused)
// and hand its path to `dropped`, as the bytes the file system has for it (a name that is
// not UTF-8 stays as it is); none: the window takes no drops.
void acceptFileDrops(QWidget* window, FileDropped dropped);

}  // namespace vantrel::platform
