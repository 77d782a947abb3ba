#pragma once

// Dropping a file on a window. Private to the platform.

#include "platform/Runtime.h"

class QWidget;

namespace vantrel::platform {

// Makes `window` take a dropped local file (the first local file of a drop; folders and
// remote links are refused) and hand its path to `handler` under the dispatch rules.
void acceptFileDrops(QWidget* window, FileDropHandler handler);

}  // namespace vantrel::platform
