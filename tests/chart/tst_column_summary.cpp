// The chart's summaries of a series taken from columns in data-set order
// against the same summaries taken from the columns put in chart order by
// the first chart order and against the first passes in data-set order
// (tests/oracles), point for point and bit for bit:
// random, shuffled, ascending, descending, many equal x, +0 and -0,
// denormals, values that are not finite, and enough points for a part on
// each core.
#include <QtTest>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "Assessment.h"
#include "ChartOrderReference.h"
#include "ColumnSummary.h"
#include "InOrderSummaryReference.h"
#include "UnorderedSummaryReference.h"
#include "ValueSpan.h"
#include "ValueSpanReference.h"

namespace {

using corvan::SingleColumn;

struct Case {
  std::vector<float> x;
  std::vector<float> y;  // the measured values
  std::vector<float> f;  // the fitted ones
};

// x of n points by kind, y around a curve with noise, f the curve.
Case MakeCase(const QString& kind, int n, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  Case c;
  c.x.resize(size_t(n));
  c.y.resize(size_t(n));
  c.f.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    float x = unit(random) * 100 - 30;
    if (kind == "ascending") x = float(i) / 7;
    if (kind == "descending") x = float(n - i) / 7;
    if (kind == "equal x") x = float(int(unit(random) * 40));  // ~n/40 points a value
    if (kind == "zeros") x = unit(random) < 0.5f ? (i % 2 ? 0.0f : -0.0f) : x;
    if (kind == "denormals")
      x = std::bit_cast<float>(uint32_t(unit(random) * 2000)) * (i % 3 ? 1 : -1);
    c.x[size_t(i)] = x;
    c.f[size_t(i)] = 0.02f * x * x - x + 3;
    c.y[size_t(i)] = c.f[size_t(i)] + (unit(random) - 0.5f) * 8;
    if (kind == "zeros" && i % 5 == 0) c.y[size_t(i)] = i % 2 ? 0.0f : -0.0f;
    if (kind == "flat") c.y[size_t(i)] = i % 2 ? 0.0f : -0.0f;
  }
  if (kind == "shuffled") std::shuffle(c.x.begin(), c.x.end(), random);
  if (kind == "odd values") {
    c.y[size_t(n / 3)] = NAN;
    c.y[size_t(n / 2)] = INFINITY;
    c.f[size_t(n / 4)] = -INFINITY;
  }
  return c;
}

std::shared_ptr<SingleColumn> ColumnOf(const std::vector<float>& values) {
  return std::make_shared<SingleColumn>(values.begin(), values.end());
}

// The series' columns: the measured values, the fitted ones, the residuals
// as the assessment forms them, and the same as doubles.
std::vector<ChartValues> ValueColumns(const Case& c) {
  auto y = ColumnOf(c.y);
  auto f = ColumnOf(c.f);
  auto d = std::make_shared<corvan::DoubleColumn>(c.f.size());
  for (size_t i = 0; i < c.f.size(); ++i) (*d)[i] = double(c.f[i]) * 1.0000001;
  return {ChartValues(y), ChartValues(f), ChartValues(y, f), ChartValues(d)};
}

// The column in chart order, by the oracle's order.
ChartValues InOrder(const ChartValues& column, const std::vector<int32_t>& order) {
  const auto gather = [&](const auto& part) {
    using Column = std::decay_t<decltype(*part)>;
    auto out = std::make_shared<Column>(part->size());
    for (size_t k = 0; k < part->size(); ++k)
      (*out)[k] = (*part)[order.empty() ? k : size_t(order[k])];
    return std::shared_ptr<const Column>(out);
  };
  if (column.DoublesPart()) return ChartValues(gather(column.DoublesPart()));
  if (column.Subtrahend())
    return ChartValues(gather(column.SinglesPart()), gather(column.Subtrahend()));
  return ChartValues(gather(column.SinglesPart()));
}

bool SameBits(const QVector<QCPGraphData>& a, const QVector<QCPGraphData>& b, QString& why) {
  if (a.size() != b.size()) {
    why = QString("%1 points, not %2").arg(a.size()).arg(b.size());
    return false;
  }
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (std::bit_cast<uint64_t>(a[i].key) != std::bit_cast<uint64_t>(b[i].key) ||
        std::bit_cast<uint64_t>(a[i].value) != std::bit_cast<uint64_t>(b[i].value)) {
      why = QString("point %1: (%2, %3), not (%4, %5)")
                .arg(i)
                .arg(a[i].key)
                .arg(a[i].value)
                .arg(b[i].key)
                .arg(b[i].value);
      return false;
    }
  }
  return true;
}

}  // namespace

class TestColumnSummary : public QObject {
  Q_OBJECT

 private slots:
  void unorderedMatchesInOrder_data();
  void unorderedMatchesInOrder();
  void lineOutsideItsColumnsGivesWay();
  void formedValuesAreTheAssessments();
  void inOrderBreaksAndEndsAsTheFirstPass_data();
  void inOrderBreaksAndEndsAsTheFirstPass();
  void valueSpanIsTheFirstPass_data();
  void valueSpanIsTheFirstPass();
};

void TestColumnSummary::unorderedMatchesInOrder_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("points");
  QTest::addColumn<int>("pixels");  // the plot's width and height
  for (const char* kind : {"random", "shuffled", "ascending", "descending", "equal x", "zeros",
                           "denormals", "flat", "odd values"}) {
    QTest::addRow("%s, 3000 points", kind) << QString(kind) << 3000 << 200;
    QTest::addRow("%s, 300000 points", kind) << QString(kind) << 300000 << 600;
  }
  QTest::addRow("random, 40 points on 5 pixels") << QString("random") << 40 << 5;
}

void TestColumnSummary::unorderedMatchesInOrder() {
  QFETCH(QString, kind);
  QFETCH(int, points);
  QFETCH(int, pixels);
  const Case c = MakeCase(kind, points, uint32_t(points) * 31 + uint32_t(kind.size()));
  const std::vector<int32_t> order = corvan::ChartOrderReference(c.x.data(), points);
  std::vector<float> sortedX(c.x);
  for (size_t k = 0; k < order.size(); ++k) sortedX[k] = c.x[size_t(order[k])];

  float low = std::numeric_limits<float>::infinity(), high = -low;
  for (float v : c.x) {
    if (v < low) low = v;
    if (v >= high) high = v;
  }
  // The key axis a little wider than the points, as the chart pads it; a
  // denormal span gives no room to pad in doubles worth having.
  const double span = double(high) - double(low);
  const double keyLower = low - span * 0.01, keyUpper = high + span * 0.01;
  const LineScale line{keyLower, pixels / (keyUpper - keyLower)};
  for (const ChartValues& column : ValueColumns(c)) {
    const ChartValues sorted = InOrder(column, order);
    double valueLow = INFINITY, valueHigh = -INFINITY;
    for (double v : column) {
      if (std::isfinite(v)) valueLow = std::min(valueLow, v), valueHigh = std::max(valueHigh, v);
    }
    const double valueSpan = valueHigh > valueLow ? valueHigh - valueLow : 1;
    const MarkerScale markers{keyLower,       line.scale, valueHigh + valueSpan * 0.02,
                              pixels / (valueSpan * 1.04), pixels + 14, pixels * 3 / 4 + 14,
                              7};
    QString why;
    const auto both = SummariesUnordered(c.x.data(), column, size_t(points), low, high, line,
                                         markers);
    const auto markersAlone = SummariesUnordered(c.x.data(), column, size_t(points), low, high,
                                                 std::nullopt, markers);
    bool finite = true;
    for (double v : column) finite = finite && std::isfinite(v);
    QCOMPARE(bool(both), finite);
    QVERIFY(markersAlone);
    QVERIFY(markersAlone->line.isEmpty());
    const QVector<QCPGraphData> inOrder =
        MarkerSummaryInOrder(sortedX.data(), sorted, 0, points, markers);
    QVERIFY2(SameBits(markersAlone->markers, inOrder, why), qPrintable("markers: " + why));
    QVERIFY2(SameBits(inOrder,
                      MarkerSummaryInOrderReference(sortedX.data(), sorted, 0, points, markers),
                      why),
             qPrintable("markers in order, first pass: " + why));
    QVERIFY2(SameBits(LineSummaryInOrder(sortedX.data(), sorted, 0, points, line),
                      LineSummaryInOrderReference(sortedX.data(), sorted, 0, points, line), why),
             qPrintable("line in order, first pass: " + why));
    QVERIFY2(SameBits(markersAlone->markers,
                      MarkerSummaryUnorderedReference(c.x.data(), column, size_t(points), markers),
                      why),
             qPrintable("markers, first pass: " + why));
    const auto lineAlone =
        LineSummaryUnorderedReference(c.x.data(), column, size_t(points), low, high, line);
    QCOMPARE(bool(lineAlone), finite);
    if (both) {
      QVERIFY2(SameBits(both->line, LineSummaryInOrder(sortedX.data(), sorted, 0, points, line),
                        why),
               qPrintable("line: " + why));
      QVERIFY2(SameBits(both->line, *lineAlone, why), qPrintable("line, first pass: " + why));
      QVERIFY2(SameBits(both->markers, inOrder, why), qPrintable("markers with line: " + why));
    }
  }
}

// A key outside the pixel columns the caller named is refused, not
// written past the table.
void TestColumnSummary::lineOutsideItsColumnsGivesWay() {
  const std::vector<float> x{1, 2, 3, 50};
  const ChartValues y(ColumnOf({1, 2, 3, 4}));
  const MarkerScale markers{0, 10, 5, 10, 600, 100, 7};
  QVERIFY(!SummariesUnordered(x.data(), y, x.size(), 1, 3, LineScale{0, 10}, markers));
  QVERIFY(SummariesUnordered(x.data(), y, x.size(), 1, 50, LineScale{0, 10}, markers));
}

// The values a chart forms again from the coefficients are the
// assessment's, bit for bit, read one at a time or in blocks: on random x,
// edge values (zeros, denormals, infinities, NaN) and the degrees the
// fitted routes treat apart.
void TestColumnSummary::formedValuesAreTheAssessments() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const size_t n = 20000;
  std::vector<float> x(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    x[i] = unit(random) * 50;
    y[i] = unit(random) * 1000;
  }
  const float edges[] = {0.0f, -0.0f, 1e-40f, -1e-40f, INFINITY, -INFINITY, NAN, 3e38f, 1.0f};
  for (size_t k = 0; k < std::size(edges); ++k) {
    x[k] = edges[k];
    y[n - 1 - k] = edges[k];
  }
  for (int degree : {1, 2, 5, 9}) {
    std::vector<float> coef(size_t(degree) + 1);
    for (float& c : coef) c = unit(random) * std::pow(10.0f, -float(&c - coef.data()));
    const corvan::FitAssessment a = corvan::AssessFit(x.data(), y.data(), int32_t(n),
                                                      corvan::FitKind::Polynomial, coef.data(),
                                                      degree);
    using What = SeriesValues::Formed::What;
    for (What what : {What::Measured, What::Fitted, What::Residuals}) {
      auto f = std::make_shared<SeriesValues::Formed>();
      f->what = what;
      f->x = x.data();
      f->y = y.data();
      f->coef = coef;
      f->n = n;
      const SeriesValues formed{std::shared_ptr<const SeriesValues::Formed>(f)};
      const auto expected = [&](size_t i) {
        return what == What::Measured ? double(y[i])
               : what == What::Fitted ? a.Fitted[i]
                                      : a.Residuals[i];
      };
      std::vector<double> blocks(n);
      formed.Blocks(0, n, [&](size_t from, size_t to, const auto& valueAt) {
        for (size_t i = from; i < to; ++i) blocks[i] = valueAt(i);
      });
      const ChartValues held = formed.Held();
      for (size_t i = 0; i < n; ++i) {
        const uint64_t want = std::bit_cast<uint64_t>(expected(i));
        QVERIFY2(std::bit_cast<uint64_t>(formed.At(i)) == want,
                 qPrintable(QString("degree %1, point %2").arg(degree).arg(i)));
        QCOMPARE(std::bit_cast<uint64_t>(blocks[i]), want);
        QCOMPARE(std::bit_cast<uint64_t>(held[i]), want);
      }
    }
  }
}

void TestColumnSummary::inOrderBreaksAndEndsAsTheFirstPass_data() {
  QTest::addColumn<int>("points");
  QTest::addColumn<int>("pixels");
  QTest::addRow("3000 points on 200 pixels") << 3000 << 200;
  QTest::addRow("300000 points on 600 pixels") << 300000 << 600;
  QTest::addRow("300000 points on 3 pixels") << 300000 << 3;
  QTest::addRow("2000 points on 5000 pixels") << 2000 << 5000;
}

// The passes in chart order, which find a pixel column's end by a search
// over the keys, against the first passes, which weigh every point: with
// keys that are not finite at both ends, with values that are not finite
// alone, in runs and at every other point (each breaks the line), with
// runs of equal keys, over the whole and over parts cut anywhere.
void TestColumnSummary::inOrderBreaksAndEndsAsTheFirstPass() {
  QFETCH(int, points);
  QFETCH(int, pixels);
  std::mt19937 random(uint32_t(points + pixels));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> x(static_cast<size_t>(points)), y(static_cast<size_t>(points));
  for (size_t i = 0; i < x.size(); ++i) {
    x[i] = unit(random) < 0.1f ? float(int(unit(random) * 20)) : unit(random) * 20;
    y[i] = std::sin(x[i]) * 10 + unit(random);
  }
  std::sort(x.begin(), x.end());
  x[0] = x[1] = -INFINITY;
  x[x.size() - 3] = INFINITY;
  x[x.size() - 2] = x[x.size() - 1] = NAN;
  const size_t third = x.size() / 3;
  y[third] = NAN;
  for (size_t i = third + 10; i < third + 20; ++i) y[i] = i % 3 ? INFINITY : NAN;
  for (size_t i = 2 * third; i < 2 * third + 200 && i < x.size(); i += 2) y[i] = -INFINITY;
  const ChartValues values(ColumnOf(y));
  const LineScale line{-1.0, pixels / 22.0};
  const MarkerScale markers{-1.0,        pixels / 22.0,   12.0, pixels / 24.0,
                            pixels + 14, pixels / 2 + 14, 7};
  const int n = points;
  const std::pair<int, int> ranges[] = {
      {0, n}, {2, n - 3}, {n / 3, n / 3 + 15}, {n / 2, n}, {5, 6}};
  for (const auto& [begin, end] : ranges) {
    QString why;
    QVERIFY2(SameBits(LineSummaryInOrder(x.data(), values, begin, end, line),
                      LineSummaryInOrderReference(x.data(), values, begin, end, line), why),
             qPrintable(QString("line over %1 .. %2: ").arg(begin).arg(end) + why));
    QVERIFY2(SameBits(MarkerSummaryInOrder(x.data(), values, begin, end, markers),
                      MarkerSummaryInOrderReference(x.data(), values, begin, end, markers), why),
             qPrintable(QString("markers over %1 .. %2: ").arg(begin).arg(end) + why));
  }
}

void TestColumnSummary::valueSpanIsTheFirstPass_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("points");
  for (const char* kind : {"random", "shuffled", "ascending", "descending", "equal x", "zeros",
                           "denormals", "flat", "odd values"}) {
    QTest::addRow("%s, 3000 points", kind) << QString(kind) << 3000;
    QTest::addRow("%s, 300000 points", kind) << QString(kind) << 300000;
  }
  QTest::addRow("random, 7 points") << QString("random") << 7;
}

// The extent of every column a series draws, bit for bit the first pass's:
// on each kind of x, with the values as they come, moved so that +0 and -0
// stand at the bottom or the top (where the place in chart order decides
// which is kept), formed again from coefficients, and with some x not
// finite, whose points do not count.
void TestColumnSummary::valueSpanIsTheFirstPass() {
  QFETCH(QString, kind);
  QFETCH(int, points);
  const Case c = MakeCase(kind, points, uint32_t(points) * 17 + uint32_t(kind.size()));
  const size_t n = size_t(points);
  std::vector<float> bottom(c.y), top(c.y);
  for (size_t i = 0; i < n; ++i) {
    const float zero = i % 3 ? 0.0f : -0.0f;
    bottom[i] = i % 7 == 0 ? zero : std::fabs(c.y[i]);
    top[i] = i % 11 == 0 ? zero : -std::fabs(c.y[i]);
  }
  std::vector<float> oddX(c.x);
  for (size_t i = 0; i < n; i += 5) oddX[i] = i % 2 ? NAN : (i % 3 ? INFINITY : -INFINITY);
  std::vector<ChartValues> columns = ValueColumns(c);
  columns.emplace_back(ColumnOf(bottom));
  columns.emplace_back(ColumnOf(top));
  columns.emplace_back(ColumnOf(bottom), ColumnOf(top));
  const std::vector<float>* const xs[] = {&c.x, &oddX};
  for (const std::vector<float>* x : xs) {
    std::vector<SeriesValues> series(columns.begin(), columns.end());
    using What = SeriesValues::Formed::What;
    for (What what : {What::Fitted, What::Residuals}) {
      auto f = std::make_shared<SeriesValues::Formed>();
      f->what = what;
      f->x = x->data();
      f->y = c.y.data();
      f->coef = {3.0f, -1.0f, 0.02f};
      f->n = n;
      series.emplace_back(std::shared_ptr<const SeriesValues::Formed>(f));
    }
    for (size_t k = 0; k < series.size(); ++k) {
      const SeriesValues& values = series[k];
      const QCPRange got = FiniteValueSpan(x->data(), values, n);
      const QCPRange want = FiniteValueSpanReference(x->data(), values, n);
      QVERIFY2(std::bit_cast<uint64_t>(got.lower) == std::bit_cast<uint64_t>(want.lower) &&
                   std::bit_cast<uint64_t>(got.upper) == std::bit_cast<uint64_t>(want.upper),
               qPrintable(QString("column %1, %2 x: [%3, %4], not [%5, %6]")
                              .arg(k)
                              .arg(x == &c.x ? "finite" : "odd")
                              .arg(got.lower)
                              .arg(got.upper)
                              .arg(want.lower)
                              .arg(want.upper)));
    }
  }
}

QTEST_MAIN(TestColumnSummary)
#include "tst_column_summary.moc"
