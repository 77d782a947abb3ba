/*
 * Looks a classic text up in the translations, as Qt or as UTF-8 text; shownReason hands that same
 * lookup to io::errorText as a callback.
 */
#include "platform/ShownText.h"

#include <QCoreApplication>

#include "io/ErrorText.h"
#include "platform/QtText.h"

namespace vantrel::platform {

QString shownText(std::string_view classic) {
    // translate reads up to a terminating null, which a string_view need not have, hence the copy.
    const std::string source(classic);
    return QCoreApplication::translate(kTextContext, source.c_str());
}

std::string shownTextUtf8(std::string_view classic) {
    return toUtf8(shownText(classic));
}

std::string shownReason(const io::Error& error) {
    return io::errorText(error, [](std::string_view source) { return shownTextUtf8(source); });
}

}  // namespace vantrel::platform
