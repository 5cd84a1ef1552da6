/*
 * Installs the window's own translation and Qt's standard-dialog translation for a locale, and
 * removes both when destroyed. English and C skip loading but count as translated. Qt's
 * translation loads independently of the window's.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

TTranslations::TTranslations(const QLocale& locale) {
  if (locale.language() == QLocale::English || locale.language() == QLocale::C) {
    FTranslated = true;
    return;
  }
  if (FWindow.load(locale, QStringLiteral("trackdeck"), QStringLiteral("_"),
                   QStringLiteral(":/i18n"))) {
    QCoreApplication::installTranslator(&FWindow);
    FTranslated = true;
  }
  // The standard dialogs' buttons; absent when the system has no Qt translations.
  if (FQt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&FQt);
}

TTranslations::~TTranslations() {
  QCoreApplication::removeTranslator(&FQt);
  QCoreApplication::removeTranslator(&FWindow);
}
