#pragma once

// Dropping a file on a window. Private to the platform.

#include <functional>
#include <string_view>

class QWidget;

namespace vantrel::platform {

// What a window does with the path of a local file dropped on it.
using FileDropped = std::function<void(std::string_view path)>;

// Makes `window` take a dropped local file (the first local file of a drop; folders and
// remote links are refused) and hand its path to `dropped`; none: the window takes no drops.
void acceptFileDrops(QWidget* window, FileDropped dropped);

}  // namespace vantrel::platform
