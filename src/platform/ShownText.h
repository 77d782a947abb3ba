#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "io/Error.h"

// The program's own texts are written in the classic Chinese, and those are their source
// texts for Qt's translation system: what the user sees is the translation for the language
// in use (installed by the program at start), or the classic text itself where there is
// none, as under a Chinese locale and in the tests.
namespace vantrel::platform {

// The context of every text in the translation files.
inline constexpr const char* kTextContext = "Vantrel";

QString shownText(std::string_view classic);
std::string shownTextUtf8(std::string_view classic);

// An error's text (io/ErrorText.h) in the language in use, as the window shows a reason.
std::string shownReason(const io::Error& error);

}  // namespace vantrel::platform
