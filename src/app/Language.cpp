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
extern const std::uint8_t kChineseTexts[];
extern const std::size_t kChineseTexts_size;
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
    // The classic texts are Chinese and the program's own reasons English: each language
    // takes the translation of the other's.
    auto texts = std::make_unique<QTranslator>();
    const bool chinese = speaksChinese(locale);
    const std::uint8_t* data = chinese ? embedded::kChineseTexts : embedded::kEnglishTexts;
    const std::size_t size = chinese ? embedded::kChineseTexts_size : embedded::kEnglishTexts_size;
    if (texts->load(data, static_cast<int>(size))) install(std::move(texts));
    // "qt" is Qt's catalogue of its own modules' texts (qtbase and the rest) for a language.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        install(std::move(qt));
}

}  // namespace vantrel::app
