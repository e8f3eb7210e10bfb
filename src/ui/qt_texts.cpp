#include "qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtTexts() {
    // qtbase alone holds the texts of the widgets the program uses; the catalogue "qt" would ask for modules it
    // does not ship. Traditional Chinese whatever the system's language, as the program's own texts are.
    const QString name = QStringLiteral("qtbase_zh_TW");
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)})
        if (translator->load(name, folder))
            return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}
