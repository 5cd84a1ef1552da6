// The window's language: its own translation and Qt's for the standard dialogs.
#pragma once

#include <QLocale>
#include <QTranslator>

class QCoreApplication;

class TTranslations {
 public:
  // Installs the translations for the locale on the application until destroyed.
  explicit TTranslations(const QLocale& locale = QLocale::system());
  ~TTranslations();
  TTranslations(const TTranslations&) = delete;
  TTranslations& operator=(const TTranslations&) = delete;

  // True when the window's text comes out in the locale's language (English needs no file).
  [[nodiscard]] bool translated() const { return FTranslated; }

 private:
  QTranslator FWindow;
  QTranslator FQt;
  bool FTranslated = false;
};
