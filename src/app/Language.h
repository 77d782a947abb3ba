#pragma once

#include <QLocale>

// The language of the window: the classic Chinese texts (and the reasons of errors in Chinese)
// under a Chinese locale, English under any other; Qt's own dialogs and buttons in the
// locale's language where Qt has a translation for it. The batch command does not use this:
// it speaks English.
namespace vantrel::app {

// The locale of the user's messages: the first of the user's languages (LANGUAGE, then
// LC_ALL, LC_MESSAGES, LANG, as Qt reads them).
QLocale messagesLocale();

// Whether a locale gets the classic Chinese texts.
bool speaksChinese(const QLocale& locale);

// Puts in the translators for `locale` (needs a QCoreApplication), in place of those an
// earlier call put in: the program's English texts unless the locale is Chinese, the Chinese
// of the reasons first written in English if it is, and Qt's own translations for the locale
// from Qt's translations folder. Until it is called the program shows its source texts: the
// classic Chinese ones, and the reasons in English.
void useLanguageOf(const QLocale& locale);

}  // namespace vantrel::app
