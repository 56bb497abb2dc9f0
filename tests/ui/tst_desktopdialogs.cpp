// Qt's own dialogs and texts as the program shows them: in Chinese, the
// all-files filter listing every name, and nothing written under the
// user's home folder.  The test runs with HOME pointed at an empty folder
// of its own, set before the application object exists.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "CorvanApplication.h"
#include "FileDialogFilter.h"
#include "QtDialogs.h"
#include "RecordingDialogs.h"
#include "Texts.h"
#include "Unit1.h"

namespace {

QString U8(const char* text) { return QString::fromUtf8(text); }

// A visible text without its accelerator and shortcut: "粘贴(&P)\tCtrl+V"
// reads "粘贴".
QString Shown(QString text) {
  text = text.section(QLatin1Char('\t'), 0, 0);
  text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
  return text;
}

// Runs look on the next file dialog that comes up, then closes it: with
// typed and Enter when typed is set, with Escape otherwise.
class DialogPerson : public QObject {
 public:
  void Next(std::function<void(QFileDialog*)> look, std::optional<QString> typed = {}) {
    look_ = std::move(look);
    typed_ = std::move(typed);
    seen = false;
    tries_ = 0;
    QTimer::singleShot(0, this, &DialogPerson::Answer);
  }
  bool seen = false;

 private:
  void Answer() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (++tries_ < 500) QTimer::singleShot(10, this, &DialogPerson::Answer);
      return;
    }
    seen = true;
    if (look_) look_(dialog);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!typed_ || edit == nullptr) {
      dialog->reject();
      return;
    }
    QTest::keyClicks(edit, *typed_);
    if (edit->completer() != nullptr) edit->completer()->popup()->hide();
    QTest::keyClick(edit, Qt::Key_Return);
  }

  std::function<void(QFileDialog*)> look_;
  std::optional<QString> typed_;
  int tries_ = 0;
};

// The names the dialog lists in the folder it shows.
QStringList Listed(QFileDialog* dialog) {
  auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
  if (view == nullptr) return {};
  QStringList names;
  const QModelIndex root = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(root); ++row) {
    names << view->model()->index(row, 0, root).data().toString();
  }
  names.sort();
  return names;
}

QStringList ComboTexts(QComboBox* combo) {
  QStringList texts;
  for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
  return texts;
}

}  // namespace

class TestDesktopDialogs : public QObject {
  Q_OBJECT
 public:
  TestDesktopDialogs(RecordingDialogs& recording, const QString& home)
      : recording_(recording), home_(home) {}

 private slots:
  void init();
  void fileDialogsSpeakChinese();
  void editMenuSpeaksChinese();
  void filtersMatchAsWindows_data();
  void filtersMatchAsWindows();
  void allFilesListsNamesWithoutADot();
  void detailColumnsSpeakChineseInAnyLocale();
  void dialogsWriteNothingUnderHome();

 private:
  OpenFileRequest OpenRequest() const {
    return {U8(corvan::texts::kOpenTitle), data_->path(),
            QtNameFilters(U8(corvan::texts::kOpenFilter))};
  }
  void WriteData(const QStringList& names);

  RecordingDialogs& recording_;
  QString home_;
  QtDialogs desktop_;
  DialogPerson person_;
  std::unique_ptr<QTemporaryDir> data_;
};

void TestDesktopDialogs::init() {
  data_ = std::make_unique<QTemporaryDir>();
  QVERIFY(data_->isValid());
}

void TestDesktopDialogs::WriteData(const QStringList& names) {
  for (const QString& name : names) {
    QFile file(data_->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1 2\n3 4\n5 6\n");
  }
}

void TestDesktopDialogs::fileDialogsSpeakChinese() {
  struct Seen {
    QString title;
    QStringList labels;
    QStringList buttons;
  };
  Seen seen;
  auto look = [&seen](QFileDialog* dialog) {
    seen.title = dialog->windowTitle();
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
      auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
      seen.labels << (label ? Shown(label->text()) : QString());
    }
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (box == nullptr) return;
    for (QAbstractButton* button : box->buttons()) seen.buttons << Shown(button->text());
    seen.buttons.sort();
  };

  person_.Next(look);
  QCOMPARE(desktop_.AskOpenFileName(OpenRequest()), std::nullopt);
  QVERIFY(person_.seen);
  QCOMPARE(seen.title, U8("打开数据源"));
  QCOMPARE(seen.labels, (QStringList{U8("查找范围："), U8("文件名称："), U8("文件类型：")}));
  QCOMPARE(seen.buttons, (QStringList{U8("取消"), U8("打开")}));

  seen = {};
  person_.Next(look);
  QCOMPARE(desktop_.AskSaveFileName({QtNameFilters(U8(corvan::texts::kSaveFilter)),
                                     U8(corvan::texts::kSaveDefaultExt), data_->path()}),
           std::nullopt);
  QCOMPARE(seen.title, U8("另存为"));
  QCOMPARE(seen.buttons, (QStringList{U8("保存"), U8("取消")}));
}

// The edits' own context menu, as the right mouse button opens it.
void TestDesktopDialogs::editMenuSpeaksChinese() {
  TFrmMain window(recording_);
  for (QLineEdit* edit : {window.EditMMax, window.EditJindDu}) {
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    QStringList shown;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) shown << Shown(action->text());
    }
    QCOMPARE(shown, (QStringList{U8("撤消"), U8("重做"), U8("剪切"), U8("复制"), U8("粘贴"),
                                 U8("删除"), U8("全选")}));
  }
}

void TestDesktopDialogs::filtersMatchAsWindows_data() {
  QTest::addColumn<QString>("filters");
  QTest::addColumn<QString>("forQt");
  QTest::addColumn<bool>("hideDetails");
  QTest::newRow("open") << U8("文本源(*.txt);;Excel源(*.xls);;所有文件(*.*)")
                        << U8("文本源(*.txt)(*.txt);;Excel源(*.xls)(*.xls);;所有文件(*.*)(*)")
                        << true;
  QTest::newRow("save: unchanged") << U8("图元文件(*.wmf)") << U8("图元文件(*.wmf)") << false;
  QTest::newRow("*.* beside other patterns") << "Data(*.txt *.*)"
                                             << "Data(*.txt *.*)(*.txt *)" << true;
  QTest::newRow("a pattern only like *.*") << "A(*.*a)"
                                           << "A(*.*a)" << false;
  QTest::newRow("patterns apart by ;")
      << U8("CSV文件(*.csv;*.tsv)") << U8("CSV文件(*.csv;*.tsv)(*.csv *.tsv)") << true;
}

void TestDesktopDialogs::filtersMatchAsWindows() {
  QFETCH(QString, filters);
  QFETCH(QString, forQt);
  QFETCH(bool, hideDetails);
  const DialogNameFilters got = MatchingAsWindows(filters);
  QCOMPARE(got.nameFilters, forQt);
  QCOMPARE(got.hideDetails, hideDetails);
}

// "所有文件(*.*)" chosen in the open dialog's filter box, as a person does,
// lists every name; "文本源(*.txt)" only the text file, "CSV文件(*.csv;*.tsv)"
// both delimited files, in any case.  The box shows the filters' texts as
// they stand.
void TestDesktopDialogs::allFilesListsNamesWithoutADot() {
  WriteData({"a.txt", "b.xls", "c.dat", "noext", "d.csv", "E.TSV"});
  QStringList combo;
  QStringList first;
  QStringList delimited;
  QStringList all;
  person_.Next([&](QFileDialog* dialog) {
    auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (box == nullptr) return;
    combo = ComboTexts(box);
    if (!QTest::qWaitFor([&] { return Listed(dialog).size() == 1; }, 5000)) return;
    first = Listed(dialog);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);  // the last entry, as a person picks it
    (void)QTest::qWaitFor([&] { return Listed(dialog).size() == 6; }, 5000);
    all = Listed(dialog);
    QTest::keyClick(box, Qt::Key_Up);  // the one before it
    (void)QTest::qWaitFor([&] { return Listed(dialog).size() == 2; }, 5000);
    delimited = Listed(dialog);
  });
  QCOMPARE(desktop_.AskOpenFileName(OpenRequest()), std::nullopt);
  QVERIFY(person_.seen);
  QCOMPARE(combo, (QStringList{U8("文本源(*.txt)"), U8("Excel源(*.xls)"), U8("Excel源(*.xlsx)"),
                               U8("CSV文件(*.csv;*.tsv)"), U8("所有文件(*.*)")}));
  QCOMPARE(first, QStringList{"a.txt"});
  QCOMPARE(all, (QStringList{"E.TSV", "a.txt", "b.xls", "c.dat", "d.csv", "noext"}));
  QCOMPARE(delimited, (QStringList{"E.TSV", "d.csv"}));
}

// The test runs in an English locale (main): the size, type and date of a
// file and the type of a folder are Chinese all the same, and the date
// column is wide enough for the date and in view without scrolling.
void TestDesktopDialogs::detailColumnsSpeakChineseInAnyLocale() {
  WriteData({"a.txt"});
  QVERIFY(QDir(data_->path()).mkdir(QStringLiteral("folder")));
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  const QDateTime modified = QFileInfo(data_->filePath("a.txt")).lastModified();
  QStringList file;
  QStringList folder;
  bool dateFits = false;
  person_.Next([&](QFileDialog* dialog) {
    dialog->setViewMode(QFileDialog::Detail);
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) return;
    QAbstractItemModel* model = view->model();
    const auto row = [&](const QString& name) {
      QStringList texts;
      const QModelIndex root = view->rootIndex();
      for (int r = 0; r < model->rowCount(root); ++r) {
        if (model->index(r, 0, root).data().toString() != name) continue;
        for (int column = 1; column <= 3; ++column) {
          texts << model->index(r, column, root).data().toString();
        }
      }
      return texts;
    };
    // The type is read a moment after the name.
    (void)QTest::qWaitFor([&] { return !row("folder").value(1).isEmpty(); }, 5000);
    file = row("a.txt");
    folder = row("folder");
    const int needed = view->fontMetrics().horizontalAdvance(file.value(2));
    QHeaderView* header = view->header();
    dateFits =
        header->sectionSize(3) > needed &&
        header->sectionViewportPosition(3) + header->sectionSize(3) <= view->viewport()->width();
  });
  QCOMPARE(desktop_.AskOpenFileName(OpenRequest()), std::nullopt);
  QVERIFY(person_.seen);
  QCOMPARE(file, (QStringList{chinese.formattedDataSize(12), U8("纯文本文档"),
                              chinese.toString(modified, QLocale::ShortFormat)}));
  QVERIFY2(file.value(0).endsWith(U8("字节")), qPrintable(file.value(0)));
  QCOMPARE(folder.value(0), QString());
  QCOMPARE(folder.value(1), U8("文件夹"));
  QVERIFY(dateFits);
}

// Dialogs cancelled and accepted, a file opened and a picture saved: the
// home folder stays empty.
void TestDesktopDialogs::dialogsWriteNothingUnderHome() {
  WriteData({"a.txt"});
  person_.Next({});
  QCOMPARE(desktop_.AskOpenFileName(OpenRequest()), std::nullopt);
  person_.Next({}, QStringLiteral("a.txt"));
  QCOMPARE(desktop_.AskOpenFileName(OpenRequest()), data_->filePath("a.txt"));
  person_.Next({}, QStringLiteral("picture"));
  QCOMPARE(desktop_.AskSaveFileName({QtNameFilters(U8(corvan::texts::kSaveFilter)),
                                     U8(corvan::texts::kSaveDefaultExt), data_->path()}),
           data_->filePath("picture.WMF"));
  QVERIFY(person_.seen);

  QDir home(home_);
  QCOMPARE(home.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
           QStringList());
}

int main(int argc, char* argv[]) {
  // Everything Qt would keep for the user goes under HOME, none of it
  // elsewhere.
  QTemporaryDir scratch;
  if (!scratch.isValid() || !QDir(scratch.path()).mkdir(QStringLiteral("home"))) return 2;
  const QString home = scratch.filePath(QStringLiteral("home"));
  qputenv("HOME", QFile::encodeName(home));
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    qunsetenv(name);
  }
  // A system locale other than Chinese, as Qt reads it from the
  // environment.
  qputenv("LC_ALL", "en_US.UTF-8");
  RecordingDialogs recording;
  CorvanApplication app(argc, argv, recording);
  TestDesktopDialogs test(recording, home);
  return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopdialogs.moc"
