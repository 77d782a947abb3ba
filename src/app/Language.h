#pragma once

#include <QLocale>

// The language of the window: the classic Chinese texts under a Chinese locale, English
// under any other; Qt's own dialogs and buttons in the locale's language where Qt has a
// translation for it. The batch command does not use this: it speaks English.
namespace vantrel::app {

// Whether a locale gets the classic Chinese texts.
bool speaksChinese(const QLocale& locale);

// Installs the translators for `locale` into the application (once, at start; needs a
// QCoreApplication): the program's English texts unless the locale is Chinese, and Qt's
// own translations for the locale from Qt's translations folder.
void installTranslations(const QLocale& locale);

}  // namespace vantrel::app
