#include "platform/ShownText.h"

#include <QCoreApplication>

#include "platform/QtText.h"

namespace vantrel::platform {

QString shownText(std::string_view classic) {
    const std::string source(classic);
    return QCoreApplication::translate(kTextContext, source.c_str());
}

std::string shownTextUtf8(std::string_view classic) {
    return toUtf8(shownText(classic));
}

}  // namespace vantrel::platform
