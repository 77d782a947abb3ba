#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <memory>
#include <vector>

namespace vantrel::embedded {
extern const std::uint8_t kEnglishTexts[];
extern const std::size_t kEnglishTexts_size;
}  // namespace vantrel::embedded

namespace vantrel::app {

namespace {

std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

void install(std::unique_ptr<QTranslator> translator) {
    if (QCoreApplication::installTranslator(translator.get())) installed().push_back(std::move(translator));
}

}  // namespace

QLocale messagesLocale() {
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QLocale::system() : QLocale(languages.front());
}

bool speaksChinese(const QLocale& locale) {
    return locale.language() == QLocale::Chinese;
}

void useLanguageOf(const QLocale& locale) {
    if (!QCoreApplication::instance()) return;
    for (const auto& translator : installed()) QCoreApplication::removeTranslator(translator.get());
    installed().clear();
    if (!speaksChinese(locale)) {
        auto english = std::make_unique<QTranslator>();
        if (english->load(embedded::kEnglishTexts, static_cast<int>(embedded::kEnglishTexts_size)))
            install(std::move(english));
    }
    // "qt" is Qt's catalogue of its own modules' texts (qtbase and the rest) for a language.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        install(std::move(qt));
}

}  // namespace vantrel::app
