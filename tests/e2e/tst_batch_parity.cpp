// The window and the batch tool on the same data: for every text and
// workbook fixture that loads, the window (driven through its own menu
// items, the dialogs answered) and corvan-fit (started as its own process,
// as a script starts it) read the same points, write byte-identical result
// files for polynomials of several degrees and, where every value is
// positive, for the power law, and show the same footer line.  Where the
// batch tool refuses the power law, the window must refuse it too.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CorvanTestMain.h"
#include "ReadAll.h"
#include "Texts.h"
#include "Unit1.h"

namespace {

QString U8(const char* text) { return QString::fromUtf8(text); }

struct BatchRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// corvan-fit lies beside this program in the build tree.
BatchRun RunBatch(const QString& folder, const QStringList& args) {
  QProcess batch;
  batch.setWorkingDirectory(folder);
  batch.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  batch.start(QCoreApplication::applicationDirPath() + QStringLiteral("/corvan-fit"), args);
  if (!batch.waitForFinished(60000) || batch.exitStatus() != QProcess::NormalExit) return {};
  return {batch.exitCode(), QString::fromUtf8(batch.readAllStandardOutput()),
          QString::fromUtf8(batch.readAllStandardError())};
}

// The one result file in folder, which both sides name after the data file.
QString OnlyResultFile(const QString& folder) {
  const QStringList found = QDir(folder).entryList({QStringLiteral("*-Result.txt")}, QDir::Files);
  return found.size() == 1 ? found.first() : QString();
}

void RemoveResultFiles(const QString& folder) {
  QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*-Result.txt")}, QDir::Files)) {
    dir.remove(name);
  }
}

}  // namespace

class TestBatchParity : public QObject {
  Q_OBJECT
 public:
  explicit TestBatchParity(RecordingDialogs& dialogs) : dialogs_(dialogs) {}

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void sameResultsFromWindowAndBatch_data();
  void sameResultsFromWindowAndBatch();

 private:
  void ComparePoints(const QString& batchPoints);
  void CompareFit(const QString& name, const QStringList& batchArgs, QAction* item);

  RecordingDialogs& dialogs_;
  std::unique_ptr<TFrmMain> window_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString windowDir_;
  QString batchDir_;
  QString savedCwd_;
};

// A box of the error kind is followed by the end of the process, which
// would look like a passing test: stop loudly instead.
void TestBatchParity::initTestCase() {
  dialogs_.onBox = [](const RecordingDialogs::Box& box) {
    if (box.kind == QLatin1String("error")) {
      std::fprintf(stderr, "the window ends the process: %s\n", qPrintable(box.text));
      std::abort();
    }
  };
}

void TestBatchParity::init() {
  savedCwd_ = QDir::currentPath();
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  windowDir_ = dir_->filePath(QStringLiteral("window"));
  batchDir_ = dir_->filePath(QStringLiteral("batch"));
  QVERIFY(QDir().mkpath(windowDir_));
  QVERIFY(QDir().mkpath(batchDir_));
  dialogs_.Clear();
  window_ = std::make_unique<TFrmMain>(dialogs_);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestBatchParity::cleanup() {
  window_.reset();
  QDir::setCurrent(savedCwd_);
  dir_.reset();
}

void TestBatchParity::sameResultsFromWindowAndBatch_data() {
  QTest::addColumn<QString>("fixture");
  const QDir fixtures(QStringLiteral(CORVAN_FIXTURES));
  const std::pair<const char*, const char*> sets[] = {
      {"text", "*.txt"}, {"batch", "*"}, {"xls", "*.xls"}, {"lsq", "*.txt"}};
  for (const auto& [folder, pattern] : sets) {
    const QDir dir(fixtures.filePath(QLatin1String(folder)));
    for (const QString& name : dir.entryList({QLatin1String(pattern)}, QDir::Files)) {
      const QString relative = QLatin1String(folder) + QLatin1Char('/') + name;
      QTest::newRow(qPrintable(relative)) << fixtures.filePath(relative);
    }
  }
}

// The data set the window read is the one the batch tool prints: the same
// count and the same single-precision values.
void TestBatchParity::ComparePoints(const QString& batchPoints) {
  const QStringList lines = batchPoints.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QCOMPARE(window_->state.NumPoints, int32_t(lines.size()));
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList pair = lines[i].split(QLatin1Char(' '));
    QCOMPARE(pair.size(), 2);
    const float x = std::strtof(pair[0].toLatin1().constData(), nullptr);
    const float y = std::strtof(pair[1].toLatin1().constData(), nullptr);
    const float wx = window_->state.Data->X()[i];
    const float wy = window_->state.Data->Y()[i];
    // Compared by bits: NaN must match NaN, and -0 must stay -0.
    QVERIFY2(std::memcmp(&x, &wx, 4) == 0 && std::memcmp(&y, &wy, 4) == 0,
             qPrintable(QStringLiteral("point %1: batch %2 window %3 %4")
                            .arg(i + 1)
                            .arg(lines[i])
                            .arg(wx)
                            .arg(wy)));
  }
}

// One fit on both sides; the result files and the footers must agree.
void TestBatchParity::CompareFit(const QString& name, const QStringList& batchArgs, QAction* item) {
  RemoveResultFiles(windowDir_);
  RemoveResultFiles(batchDir_);
  dialogs_.Clear();
  const BatchRun batch = RunBatch(batchDir_, batchArgs + QStringList{name});
  item->trigger();

  if (batch.exitCode != 0) {
    // The batch tool refuses only the power law on data that are not all
    // positive; the window says so in its notice and writes nothing.
    QCOMPARE(batch.exitCode, 2);
    QCOMPARE(item, window_->btnYAxB1);
    QCOMPARE(dialogs_.boxes.size(), size_t{1});
    QVERIFY(dialogs_.boxes[0].text.startsWith(U8(corvan::texts::kPowerLawNotPositiveHead)));
    QCOMPARE(batch.err.trimmed(), dialogs_.boxes[0].text);
    QCOMPARE(OnlyResultFile(windowDir_), QString());
    return;
  }
  QCOMPARE(dialogs_.Shown(), QStringList());
  const QString resultName = OnlyResultFile(batchDir_);
  QVERIFY(!resultName.isEmpty());
  QCOMPARE(OnlyResultFile(windowDir_), resultName);
  const QByteArray fromBatch = ReadAll(batchDir_ + QLatin1Char('/') + resultName);
  QVERIFY(!fromBatch.isEmpty());
  QCOMPARE(ReadAll(windowDir_ + QLatin1Char('/') + resultName), fromBatch);

  window_->btnDraw->trigger();
  QCOMPARE(dialogs_.Shown(), QStringList());
  QCOMPARE(window_->ChartDraw->FooterText(), batch.out.trimmed());
}

void TestBatchParity::sameResultsFromWindowAndBatch() {
  QFETCH(QString, fixture);
  const QString name = QFileInfo(fixture).fileName();
  QVERIFY(QFile::copy(fixture, windowDir_ + QLatin1Char('/') + name));
  QVERIFY(QFile::copy(fixture, batchDir_ + QLatin1Char('/') + name));

  const BatchRun points = RunBatch(batchDir_, {QStringLiteral("--points"), name});
  if (points.exitCode != 0) {
    QSKIP(qPrintable(QStringLiteral("does not load: ") + points.err.trimmed()));
  }
  dialogs_.openAnswer = windowDir_ + QLatin1Char('/') + name;
  window_->btnOpen->trigger();
  QCOMPARE(dialogs_.Shown(), QStringList());
  ComparePoints(points.out);

  for (const int degree : {1, 3, 9}) {
    window_->EditMMax->setText(QString::number(degree));
    QCOMPARE(window_->state.MMax, degree);
    CompareFit(name, {QStringLiteral("--degree"), QString::number(degree)}, window_->btnMulti);
    if (QTest::currentTestFailed()) return;
  }
  CompareFit(name, {QStringLiteral("--power")}, window_->btnYAxB1);
}

CORVAN_TEST_MAIN(TestBatchParity)
#include "tst_batch_parity.moc"
