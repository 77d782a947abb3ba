#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vantrel::embedded {
extern const std::uint8_t kEnglishTexts[];
extern const std::size_t kEnglishTexts_size;
}  // namespace vantrel::embedded

namespace vantrel::app {

bool speaksChinese(const QLocale& locale) {
    return locale.language() == QLocale::Chinese;
}

void installTranslations(const QLocale& locale) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    // Owned by the application, so they live as long as it.
    if (!speaksChinese(locale)) {
        auto* english = new QTranslator(application);
        if (english->load(embedded::kEnglishTexts, static_cast<int>(embedded::kEnglishTexts_size)))
            QCoreApplication::installTranslator(english);
    }
    // "qt" is Qt's catalogue of its own modules' texts (qtbase and the rest) for a language.
    auto* qt = new QTranslator(application);
    if (qt->load(locale, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

}  // namespace vantrel::app
