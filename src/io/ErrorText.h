#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "io/Error.h"

// The texts of errors, one table per language (Qt Linguist's files in translations/): the
// source texts below, the classic Chinese where the classic program has a text (as the Parts
// give them) and English where it has none; vantrel_en.ts gives the English of the Chinese
// ones, vantrel_zh_CN.ts the Chinese of the English ones. Each front end shows an error in its
// language: the window through Qt's translation of the source texts, vantrel-cli in English,
// read from the same vantrel_en.ts at build time.
namespace vantrel::io {

// The source text of `cause`, %1, %2 ... standing for its arguments; empty for Cause::System,
// whose text is the system's.
std::string_view sourceText(Cause cause);

// The English of a source text (a cause's, or any other text of vantrel_en.ts); the source
// text itself when the table has none (it is English already).
std::string_view englishText(std::string_view source);

// Gives the text of a source text in the language wanted.
using Translation = std::function<std::string(std::string_view source)>;

// The error's text: its cause's text in the language `translate` gives, with its arguments
// put in, and the text of the error beneath it put in for the first %n beyond them (where the
// cause's text has none, the reason is the caller's to show). Cause::System gives the system's
// description of its error number, cut to kMaxErrorBytes.
std::string errorText(const Error& error, const Translation& translate);
// The same in the source texts (the composer's GetError gives its classic texts so).
std::string sourceText(const Error& error);
// The same in English: what vantrel-cli prints.
std::string englishText(const Error& error);

}  // namespace vantrel::io
