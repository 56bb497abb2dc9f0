/*
 * Installs Qt's Chinese translation with a small table that fills its gaps, and sets the default
 * locale. The table goes in only when the translation loads, so the texts do not end up mixed.
 */
#include "QtChineseTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace {

// The texts of Qt's file type names that its Chinese translation has not
// caught up with.
class MissingTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    // A null string means no translation here, and Qt goes on to the next translator.
    if (std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const struct {
      const char* source;
      const char* text;
    } kTexts[] = {{"Folder", "文件夹"}, {"File", "文件"}, {"Drive", "驱动器"}};
    for (const auto& entry : kTexts) {
      if (std::strcmp(source, entry.source) == 0) return QString::fromUtf8(entry.text);
    }
    return {};
  }
};

}  // namespace

void LoadQtChineseTexts(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
    // Qt asks the translator installed last first, so the table is consulted before the loaded
    // file.
    QCoreApplication::installTranslator(new MissingTexts(&app));
  } else {
    delete translator;
  }
}

void UseChineseLocale() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
