// The metafile writer on a chart built like the program's own: the file is
// read back record by record here, then read again by libwmf, a reader
// nobody here wrote.
#include <qcustomplot.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "Texts.h"
#include "WmfGbkText.h"
#include "WmfPaintDevice.h"

namespace {

using namespace corvan::texts;

// Draws a chart and several small pictures through WmfPaintDevice and checks the bytes it saves.
// Read walks a file as a metafile player would, keeping an object table and the selected font, and
// gathers counts, texts, lines and clips into a Metafile. initTestCase renders the chart once into
// bytes_ and chart_, which the chart tests share, while other tests make their own picture with
// RenderToBytes. A picture's results mean something only when Metafile::problem is empty, so tests
// check that first or leave it to recordsAreWellFormed. The last tests cover the GBK conversion
// and the ways a save can fail.
constexpr int kPoints = 7;
// Objects a player must hold at once: pen, brush and font, twice over
// while a clip is set, and the one replacing another until that one goes.
constexpr int kMaxObjects = 7;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Must equal the footer as one whole string, since the tests look for it as a single text record.
const QString kFooter = Utf8(kFooterStart) + QStringLiteral("0.123457") + Utf8(kVerdictGood);

// ---------------------------------------------------------------------------
// The chart.

void AddText(QCustomPlot& plot, int row, const QString& text) {
  auto* element = new QCPTextElement(&plot, text, QFont(Utf8("仿宋_GB2312"), 10));
  element->setTextColor(QColor(0, 128, 0));
  // insertRow moves later rows down: row 0 puts the title above the axis rect, and the row count
  // puts the footer below everything.
  plot.plotLayout()->insertRow(row);
  plot.plotLayout()->addElement(row, 0, element);
}

void AddSeries(QCustomPlot& plot, QCPAxis* valueAxis, const QColor& line, const QColor& fill,
               bool showLine, double (*y)(double)) {
  QCPGraph* graph = plot.addGraph(plot.xAxis, valueAxis);
  // The graph's pen colours only the connecting line; the markers have a black outline and their
  // own fill, so line and marker colours can be checked apart.
  graph->setPen(QPen(line));
  graph->setLineStyle(showLine ? QCPGraph::lsLine : QCPGraph::lsNone);
  graph->setScatterStyle(
      QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::black), QBrush(fill), 5));
  // The points lie at x = 1 to 7, one marker each.
  for (int i = 1; i <= kPoints; ++i) graph->addData(i, y(i));
}

// Laid out as the program lays out its chart, with all three series
// showing so that every colour and marker is in one picture.
void BuildChart(QCustomPlot& plot) {
  // placeableHeaderIsSigned expects this very size in the file's frame.
  plot.resize(384, 313);
  plot.setBackground(QBrush(QColor(255, 255, 225)));
  AddText(plot, 0, Utf8(kChartTitle));
  AddText(plot, plot.plotLayout()->rowCount(), kFooter);
  plot.xAxis->setLabel(Utf8(kAxisX));
  plot.yAxis->setLabel(Utf8(kAxisLeft));
  plot.yAxis2->setVisible(true);
  plot.yAxis2->setLabel(Utf8(kAxisRight));
  for (QCPAxis* axis : {plot.xAxis, plot.yAxis, plot.yAxis2})
    axis->setLabelColor(QColor(0, 128, 0));
  // The first two curves share the left axis and lie 0.2 apart, 5 and 4.8 at x = 2; the sine has
  // the right axis to itself.
  AddSeries(plot, plot.yAxis, Qt::magenta, Qt::red, false, [](double x) { return x * x + 1; });
  AddSeries(plot, plot.yAxis, Qt::blue, Qt::green, true, [](double x) { return x * x + 0.8; });
  AddSeries(plot, plot.yAxis2, Qt::magenta, Qt::magenta, true,
            [](double x) { return 0.2 * std::sin(x); });
  // The ranges are fitted after the data is in, so that all markers fall inside the axis rect and
  // none is missing from the counts.
  plot.rescaleAxes();
  plot.replot();
}

// ---------------------------------------------------------------------------
// The file read back: every record, with the objects and texts it makes.

struct Text {
  QString text;
  int charset = -1;
  // In tenths of a degree, counter-clockwise: 900 is text that reads upwards.
  int escapement = 0;
};

// What Read learned from a file. After a fault the other fields hold only what came before it.
struct Metafile {
  QString problem;  // the first fault found; empty when well formed
  quint16 headerObjects = 0;
  int peakObjects = 0;
  // Stays at -1 unless the walk reached the end without a fault.
  int liveObjectsAtEnd = -1;
  std::map<quint16, int> recordCounts;
  std::vector<quint16> functions;  // every record's function, in order
  std::vector<QRect> clips;
  std::vector<Text> texts;
  std::vector<std::vector<QPoint>> polylines;
};

// Offsets are in bytes, though the format counts its sizes in 16-bit words.
quint16 Word(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint16>(bytes.constData() + at);
}
// Coordinates and angles are signed: the bytes FF FF mean -1 here and 65535 in Word.
qint16 SignedWord(const QByteArray& bytes, qsizetype at) { return qint16(Word(bytes, at)); }
quint32 DoubleWord(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QString FromGbk(const QByteArray& bytes) {
  QStringDecoder decoder("GBK");
  return decoder.decode(bytes);
}

// Record functions the checks look at.
enum : quint16 {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kRestoreDc = 0x0127,
  kIntersectClipRect = 0x0416,
  kSelectObject = 0x012D,
  kDeleteObject = 0x01F0,
  kPolyline = 0x0325,
  kEllipse = 0x0418,
  kTextOut = 0x0521,
  kExtTextOut = 0x0A32,
  kStretchDib = 0x0F43,
  kCreateFont = 0x02FB,
};

// Each of these records takes a slot in the object table. One left out here would shift the slots
// of later objects, and selections would seem to hit the wrong ones.
bool CreatesObject(quint16 function) {
  return function == 0x02FA || function == kCreateFont || function == 0x02FC ||
         function == 0x00F7 || function == 0x01F9 || function == 0x0142 || function == 0x06FF;
}

// Checks both headers, then steps from record to record by their stated sizes, playing object
// creation, selection and deletion against a table of its own. It stops at the first fault.
Metafile Read(const QByteArray& bytes) {
  Metafile file;
  // Returns the partly filled result, so that a check can record its reason and leave in one
  // statement.
  auto fail = [&](const QString& why) {
    if (file.problem.isEmpty()) file.problem = why;
    return file;
  };
  // 40 bytes are the 22 of the placeable header and the 18 of the standard header behind it.
  if (bytes.size() < 40) return fail("shorter than the headers");
  const qsizetype start = 22;
  if (Word(bytes, start) != 1 || Word(bytes, start + 2) != 9 || Word(bytes, start + 4) != 0x0300)
    return fail("header record is not a version 3 header of 9 words");
  // The stated size is in words and leaves out the placeable header: a file of 1000 bytes must
  // state (1000 - 22) / 2 = 489.
  if (DoubleWord(bytes, start + 6) * 2 != quint32(bytes.size() - start))
    return fail("header states a size other than the file's");
  file.headerObjects = Word(bytes, start + 10);
  const quint32 maxRecord = DoubleWord(bytes, start + 12);

  // One entry per slot, true while the object in it is alive.
  std::vector<bool> table;          // the player's object table
  std::map<int, QByteArray> fonts;  // slot -> font parameters
  QByteArray font;                  // the selected font's parameters
  bool ended = false;
  for (qsizetype at = start + 18; at < bytes.size();) {
    // Tested at the top of the loop, so whatever follows the end-of-file record is reported, even
    // a fragment.
    if (ended) return fail("records after the end-of-file record");
    if (at + 6 > bytes.size()) return fail("a record header runs past the end");
    const quint32 words = DoubleWord(bytes, at);
    const quint16 function = Word(bytes, at + 4);
    // Three words are the smallest record, a two-word size and the function. A size of 0 would
    // keep the loop on the same spot, and one beyond the rest of the file would run past its end.
    if (words < 3 || words > quint32(bytes.size() - at) / 2)
      return fail(QString("record 0x%1 at %2 has size %3").arg(function, 0, 16).arg(at).arg(words));
    if (words > maxRecord) return fail("a record is larger than the header's largest");
    // The parameters are what is left after the six header bytes: a record of 5 words has 4 bytes
    // of them.
    const QByteArray params = bytes.mid(at + 6, qsizetype(words) * 2 - 6);
    ++file.recordCounts[function];
    file.functions.push_back(function);

    if (CreatesObject(function)) {
      // A new object takes the lowest free slot, as in a player: with 0, 1 and 2 alive, deleting 1
      // makes the next object number 1. Records name objects by this number only, so the rule must
      // match.
      const auto hole = std::find(table.begin(), table.end(), false);
      // Worked out before push_back, which may invalidate the iterator.
      const int slot = int(hole - table.begin());
      if (hole == table.end())
        table.push_back(true);
      else
        *hole = true;
      // When another kind of object reuses a font's slot, the old parameters are dropped;
      // otherwise selecting a pen there would pass for selecting a font.
      if (function == kCreateFont)
        fonts[slot] = params;
      else
        fonts.erase(slot);
      file.peakObjects =
          std::max(file.peakObjects, int(std::count(table.begin(), table.end(), true)));
    } else if (function == kSelectObject || function == kDeleteObject) {
      // Both records start with the slot number, and both need an object that is alive in it.
      const int slot = Word(params, 0);
      if (slot >= int(table.size()) || !table[std::size_t(slot)])
        return fail(QString("object %1 used while not alive").arg(slot));
      // Selecting an object that isn't a font leaves the current font alone. The parameters are
      // copied, so they outlast the deletion of the font.
      if (function == kDeleteObject)
        table[std::size_t(slot)] = false;
      else if (fonts.count(slot))
        font = fonts[slot];
    } else if (function == kExtTextOut || function == kTextOut) {
      if (font.isEmpty()) return fail("text drawn before a font was selected");
      QByteArray string;
      if (function == kExtTextOut) {
        const int length = Word(params, 4);
        const int options = Word(params, 6);
        // The string follows y, x, length and options, 8 bytes in all. When either of these option
        // bits is set, a rectangle of another 8 bytes comes in between.
        string = params.mid((options & 0x0006) ? 16 : 8, length);
      } else {
        // The plain text record starts with the length, and the string follows at once.
        string = params.mid(2, Word(params, 0));
      }
      // In the font parameters the escapement is the third word, at byte 4, and the charset is the
      // single byte 13. The cast to quint8 keeps 134 from turning negative.
      file.texts.push_back({FromGbk(string), quint8(font.at(13)), SignedWord(font, 4)});
    } else if (function == kPolyline) {
      std::vector<QPoint> points;
      // The point count comes first, then x and y in pairs: point 1 has its x at byte 6 and its y
      // at byte 8.
      for (int i = 0; i < Word(params, 0); ++i)
        points.emplace_back(SignedWord(params, 2 + 4 * i), SignedWord(params, 4 + 4 * i));
      file.polylines.push_back(points);
    } else if (function == kIntersectClipRect) {
      // The record stores bottom, right, top and left in this order, so the corners are read from
      // the back.
      file.clips.emplace_back(QPoint(SignedWord(params, 6), SignedWord(params, 4)),
                              QPoint(SignedWord(params, 2), SignedWord(params, 0)));
    } else if (function == kEof) {
      if (words != 3) return fail("end-of-file record of the wrong size");
      ended = true;
    }
    at += qsizetype(words) * 2;
  }
  if (!ended) return fail("no end-of-file record");
  file.liveObjectsAtEnd = int(std::count(table.begin(), table.end(), true));
  return file;
}

int Count(const Metafile& file, quint16 function) {
  const auto found = file.recordCounts.find(function);
  return found == file.recordCounts.end() ? 0 : found->second;
}

// Wants the whole text to match and gives the first such record, with the charset and escapement
// it was drawn with.
std::optional<Text> FindText(const Metafile& file, const QString& text) {
  for (const Text& candidate : file.texts)
    if (candidate.text == text) return candidate;
  return std::nullopt;
}

// Returns the saved file's bytes, or none when saving or reading fails; Read then reports the
// empty array as too short. The folder vanishes on return, so the file is read in full before
// that.
QByteArray RenderToBytes(QSize size, const std::function<void(QPainter&)>& draw) {
  QTemporaryDir dir;
  WmfPaintDevice device(dir.filePath("picture.wmf"), size);
  QPainter painter(&device);
  draw(painter);
  // The painter must be done with the device before Save is called.
  painter.end();
  if (device.Save() != WmfPaintDevice::Outcome::Saved) return {};
  QFile file(dir.filePath("picture.wmf"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TstWmf : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void placeableHeaderIsSigned();
  void recordsAreWellFormed();
  void objectsAreReleasedAndTableStaysSmall();
  void textsAreGbkInGb2312FontsTurnedLikeTheAxes();
  void markersAreEllipses();
  void libwmfReadsTextsColoursAndMarkers();
  void stateChangesUnderClippingKeepTheTableSmall();
  void painterTransformReachesCoordinates();
  void clipOnOffAndOnAgain();
  void imagesBecomeBitmaps();
  void gbkBytes_data();
  void gbkBytes();
  void unwritableFileFailsWithAReason();

 private:
  // Removed together with its files when the test object goes; path_ and the tests' other output
  // files lie in it.
  QTemporaryDir dir_;
  QString path_;
  QByteArray bytes_;
  Metafile chart_;
};

void TstWmf::initTestCase() {
  QVERIFY(dir_.isValid());
  QCustomPlot plot;
  BuildChart(plot);
  path_ = dir_.filePath("chart.wmf");
  WmfPaintDevice device(path_, plot.size());
  // toPainter takes QCustomPlot's own painter class, so a plain QPainter would not do here.
  QCPPainter painter(&device);
  plot.toPainter(&painter, plot.width(), plot.height());
  painter.end();
  QVERIFY2(device.Save() == WmfPaintDevice::Outcome::Saved, qPrintable(device.Reason()));
  QFile file(path_);
  QVERIFY(file.open(QIODevice::ReadOnly));
  bytes_ = file.readAll();
  // A fault is not reported here but kept in chart_.problem for the tests to show.
  chart_ = Read(bytes_);
}

void TstWmf::placeableHeaderIsSigned() {
  QCOMPARE(DoubleWord(bytes_, 0), 0x9AC6CDD7u);
  // The checksum is the exclusive or of the ten words before it, bytes 0 to 19, and is stored at
  // byte 20.
  quint16 checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= Word(bytes_, 2 * i);
  QCOMPARE(Word(bytes_, 20), checksum);
  // The frame is the chart's own size at 96 dots per inch.
  const int unitsPerInch = Word(bytes_, 14);
  QCOMPARE(SignedWord(bytes_, 6), qint16(0));
  QCOMPARE(SignedWord(bytes_, 8), qint16(0));
  // Turns units back into pixels: with 1440 units per inch, for instance, a right edge of 5760
  // gives 5760 * 96 / 1440 = 384.
  QCOMPARE(SignedWord(bytes_, 10) * 96 / unitsPerInch, 384);
  QCOMPARE(SignedWord(bytes_, 12) * 96 / unitsPerInch, 313);
}

void TstWmf::recordsAreWellFormed() {
  QVERIFY2(chart_.problem.isEmpty(), qPrintable(chart_.problem));
}

void TstWmf::objectsAreReleasedAndTableStaysSmall() {
  QVERIFY2(chart_.problem.isEmpty(), qPrintable(chart_.problem));
  // Every object created must have been deleted by the end of the file.
  QCOMPARE(chart_.liveObjectsAtEnd, 0);
  QVERIFY(chart_.peakObjects > 0);
  // A player sizes its object table by the header's count, so the count must cover the most
  // objects alive at once.
  QVERIFY(chart_.peakObjects <= chart_.headerObjects);
  QVERIFY2(chart_.headerObjects <= kMaxObjects, qPrintable(QString::number(chart_.headerObjects)));
}

void TstWmf::textsAreGbkInGb2312FontsTurnedLikeTheAxes() {
  // Holds for every text of the chart, tick labels included; 134 is the GB2312 charset.
  for (const Text& text : chart_.texts) QCOMPARE(text.charset, 134);
  const struct {
    QString text;
    int escapement;
  } expected[] = {{Utf8(kChartTitle), 0},
                  {kFooter, 0},
                  {Utf8(kAxisX), 0},
                  {Utf8(kAxisLeft), 900},
                  {Utf8(kAxisRight), 2700}};
  for (const auto& [text, escapement] : expected) {
    const std::optional<Text> found = FindText(chart_, text);
    QVERIFY2(found, qPrintable(text));
    QCOMPARE(found->escapement, escapement);
  }
}

// Three series of seven points make 21 ellipses; a marker drawn as a polygon or as pixels would be
// missing from the count.
void TstWmf::markersAreEllipses() { QCOMPARE(Count(chart_, kEllipse), 3 * kPoints); }

void TstWmf::libwmfReadsTextsColoursAndMarkers() {
  const QString tool = QStandardPaths::findExecutable("wmf2svg");
  // Skipped, not failed, where the tool is absent, because the other tests don't depend on it.
  if (tool.isEmpty()) QSKIP("libwmf's wmf2svg is not installed");
  const QString svgPath = dir_.filePath("chart.svg");
  QProcess process;
  process.start(tool, {"-o", svgPath, path_});
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(process.exitCode(), 0);
  QFile svgFile(svgPath);
  QVERIFY(svgFile.open(QIODevice::ReadOnly));
  // libwmf copies the text records' bytes as they are: GBK.
  const QString svg = FromGbk(svgFile.readAll());

  QStringList texts;
  // The lazy group ends at the first closing tag, and the option lets a text element span several
  // lines. The blanks around the text are left out of the capture.
  const QRegularExpression textElement(R"(<text[^>]*>\s*(.*?)\s*</text>)",
                                       QRegularExpression::DotMatchesEverythingOption);
  for (const auto& match : textElement.globalMatch(svg)) texts << match.captured(1);
  for (const QString& expected :
       {Utf8(kChartTitle), kFooter, Utf8(kAxisX), Utf8(kAxisLeft), Utf8(kAxisRight)})
    QVERIFY2(texts.contains(expected), qPrintable(expected + " not among " + texts.join(" | ")));

  auto colour = [](const QString& style, const QString& property) {
    // The colon must follow the name directly, so asking for "stroke" does not match
    // "stroke-width".
    const QRegularExpression pattern(property + R"(:\s*([#\w]+))");
    return QColor(pattern.match(style).captured(1));
  };
  std::map<QRgb, int> markerFills;
  int markers = 0;
  // The backslash before the last quote is needed: a bracket followed directly by a quote would
  // end the raw string early.
  const QRegularExpression ellipse(R"(<ellipse[^>]*style="([^"]*)\")");
  for (const auto& match : ellipse.globalMatch(svg)) {
    ++markers;
    ++markerFills[colour(match.captured(1), "fill").rgb()];
    QCOMPARE(colour(match.captured(1), "stroke"), QColor(Qt::black));
  }
  QCOMPARE(markers, 3 * kPoints);
  // Each fill must occur exactly seven times, which shows that no series took over another's
  // brush.
  QCOMPARE(markerFills[QColor(Qt::red).rgb()], kPoints);
  QCOMPARE(markerFills[QColor(Qt::green).rgb()], kPoints);
  QCOMPARE(markerFills[QColor(Qt::magenta).rgb()], kPoints);

  // Lines are only checked for presence, not counted. The magenta ones stem from the third series,
  // as the first draws no line.
  std::map<QRgb, int> lineColours;
  const QRegularExpression polyline(R"(<polyline[^>]*style="([^"]*)\")");
  for (const auto& match : polyline.globalMatch(svg))
    ++lineColours[colour(match.captured(1), "stroke").rgb()];
  QVERIFY(lineColours[QColor(Qt::blue).rgb()] > 0);
  QVERIFY(lineColours[QColor(Qt::magenta).rgb()] > 0);
}

void TstWmf::stateChangesUnderClippingKeepTheTableSmall() {
  const QByteArray bytes = RenderToBytes(QSize(200, 200), [](QPainter& painter) {
    // Each step brings a new pen, brush and font, while the clip is set at every third step and
    // switched off at every seventh. Objects kept too long would therefore pile up and push the
    // header's count over the limit.
    for (int i = 0; i < 120; ++i) {
      if (i % 3 == 0) painter.setClipRect(QRect(i % 50, i % 40, 120, 120));
      if (i % 7 == 0) painter.setClipping(false);
      painter.setPen(QPen(QColor::fromHsv(i * 3 % 360, 255, 200), 1 + i % 3));
      painter.setBrush(QColor::fromHsv(i * 7 % 360, 200, 255));
      painter.setFont(QFont("Sans", 8 + i % 5));
      painter.drawRect(QRectF(i, i / 2, 30, 20));
      painter.drawText(QPointF(10, 10 + i), QString::number(i));
    }
  });
  const Metafile file = Read(bytes);
  QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
  QCOMPARE(file.liveObjectsAtEnd, 0);
  QVERIFY(file.peakObjects <= file.headerObjects);
  QVERIFY2(file.headerObjects <= kMaxObjects, qPrintable(QString::number(file.headerObjects)));
  // One text per step, even where the clip hides it: at step 45 the clip starts at x = 45, but the
  // text is drawn at x = 10 and still recorded.
  QCOMPARE(int(file.texts.size()), 120);
}

void TstWmf::painterTransformReachesCoordinates() {
  const QByteArray bytes = RenderToBytes(QSize(100, 100), [](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(10, 20);
    // Scaling comes after the shift, so a point p lands at 2p + (10, 20): (0, 0) goes to (10, 20)
    // and (30, 10) to (70, 40).
    painter.scale(2, 2);
    painter.drawLine(QPointF(0, 0), QPointF(30, 10));
    // With y pointing down, -90 degrees turns counter-clockwise, which the file must state as 900.
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), "up");
  });
  const Metafile file = Read(bytes);
  QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
  QCOMPARE(int(file.polylines.size()), 1);
  // Logical units are a fixed multiple of pixels, read from the frame.
  const int units = Word(bytes, 14) / 96;
  const std::vector<QPoint> expected{QPoint(10, 20) * units, QPoint(70, 40) * units};
  QCOMPARE(file.polylines.front(), expected);
  QCOMPARE(int(file.texts.size()), 1);
  QCOMPARE(file.texts.front().escapement, 900);
  // A device may fall back to drawing into an image; a bitmap record here would mean that the line
  // or the text had taken that way.
  QCOMPARE(Count(file, kStretchDib), 0);  // nothing came as pixels
}

void TstWmf::clipOnOffAndOnAgain() {
  const QByteArray bytes = RenderToBytes(QSize(60, 60), [](QPainter& painter) {
    painter.setClipRect(QRect(10, 10, 20, 20));
    painter.drawLine(0, 0, 50, 50);
    painter.setClipping(false);
    painter.drawLine(0, 50, 50, 0);
    painter.setClipping(true);
    painter.drawLine(0, 25, 50, 25);
  });
  const Metafile file = Read(bytes);
  QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
  // Only clip and line records are kept, so pens and other state records between them don't matter
  // to the order.
  std::vector<quint16> clipping;
  for (quint16 function : file.functions)
    if (function == kSaveDc || function == kRestoreDc || function == kIntersectClipRect ||
        function == kPolyline)
      clipping.push_back(function);
  // A clip record can only narrow the area, so a clip is undone by saving the state before it and
  // restoring afterwards. The last restore closes the clip still set when painting ends.
  const std::vector<quint16> expected{kSaveDc, kIntersectClipRect, kPolyline, kRestoreDc, kPolyline,
                                      kSaveDc, kIntersectClipRect, kPolyline, kRestoreDc};
  QCOMPARE(clipping, expected);
  const int units = Word(bytes, 14) / 96;
  // The 20 pixel wide clip from 10 ends at 30. Read builds its rectangles from the same two
  // corners, so they compare directly.
  const QRect area(QPoint(10, 10) * units, QPoint(30, 30) * units);
  // Switching clipping on again must bring back the earlier rectangle, although the painter was
  // not given it a second time.
  QCOMPARE(file.clips, (std::vector<QRect>{area, area}));
}

void TstWmf::imagesBecomeBitmaps() {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  // The 3 by 2 image is stretched to 30 by 20 and must still give one bitmap record, not one per
  // pixel or row.
  const QByteArray bytes = RenderToBytes(
      QSize(50, 50), [&](QPainter& painter) { painter.drawImage(QRectF(5, 5, 30, 20), image); });
  const Metafile file = Read(bytes);
  QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
  QCOMPARE(Count(file, kStretchDib), 1);
}

void TstWmf::gbkBytes_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("maxBytes");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("ascii") << "0.15" << 100 << QByteArray("0.15");
  QTest::newRow("chinese") << Utf8("原始") << 100 << QByteArray::fromHex("d4adcabc");
  QTest::newRow("full-width colon") << Utf8("差：") << 100 << QByteArray::fromHex("b2eea3ba");
  QTest::newRow("superscript two falls back to 2") << Utf8("m²") << 100 << QByteArray("m2");
  QTest::newRow("micro sign falls back to mu")
      << Utf8("µm") << 100 << QByteArray::fromHex("a6cc6d");
  // The emoji is two UTF-16 units but one character, so it gives a single question mark.
  QTest::newRow("no fallback gives ?") << Utf8("a😀b") << 100 << QByteArray("a?b");
  QTest::newRow("question mark kept") << "?" << 100 << QByteArray("?");
  QTest::newRow("nul dropped") << QString("a") + QChar(0) + "b" << 100 << QByteArray("ab");
  // The three characters need six bytes; with room for five the third is left out whole, giving
  // four bytes and no half character.
  QTest::newRow("cut between characters") << Utf8("原始数") << 5 << QByteArray::fromHex("d4adcabc");
}

void TstWmf::gbkBytes() {
  QFETCH(QString, text);
  QFETCH(int, maxBytes);
  QFETCH(QByteArray, bytes);
  // Compared as hex so that a failure shows readable bytes.
  QCOMPARE(WmfGbkBytes(text, maxBytes).toHex(), bytes.toHex());
}

void TstWmf::unwritableFileFailsWithAReason() {
  // The folder does not exist, so drawing works as usual and the failure comes only from Save.
  const QString path = dir_.filePath("missing-folder/chart.wmf");
  WmfPaintDevice device(path, QSize(100, 80));
  QPainter painter(&device);
  painter.drawLine(0, 0, 50, 50);
  painter.end();
  QCOMPARE(device.Save(), WmfPaintDevice::Outcome::CannotWrite);
  QVERIFY(!device.Reason().isEmpty());
  QVERIFY(!QFile::exists(path));

  // No painter ever worked on this device, so Save reports that nothing was drawn and still gives
  // a reason.
  WmfPaintDevice neverDrawn(dir_.filePath("blank.wmf"), QSize(100, 80));
  QCOMPARE(neverDrawn.Save(), WmfPaintDevice::Outcome::NothingDrawn);
  QVERIFY(!neverDrawn.Reason().isEmpty());

  // 16-bit coordinates end at 32767.
  WmfPaintDevice tooLarge(dir_.filePath("huge.wmf"), QSize(40000, 100));
  // The warning has to be announced before the painter starts. Qt Test then swallows it, and fails
  // the test if it does not come.
  QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
  {
    // The scope ends the refused painter before Save is called on its device.
    QPainter refused(&tooLarge);
    QVERIFY(!refused.isActive());
  }
  QCOMPARE(tooLarge.Save(), WmfPaintDevice::Outcome::NothingDrawn);
  // The reason names the width that was too large, so a user can tell what to change.
  QVERIFY(tooLarge.Reason().contains("40000"));
  QVERIFY(!QFile::exists(dir_.filePath("huge.wmf")));
}

QTEST_MAIN(TstWmf)
#include "tst_wmf.moc"
