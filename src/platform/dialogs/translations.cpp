// Qt's own texts in the user's language: the standard buttons of the dialogs ("OK", "Cancel",
// "Yes", "No") come from Qt's qtbase translation, which Qt does not load by itself.

#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

void LoadQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The application owns the translator. The default locale follows LANGUAGE, LC_ALL,
    // LC_MESSAGES and LANG; a language without a translation keeps Qt's English texts.
    auto* translator = new QTranslator(app);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace platform
