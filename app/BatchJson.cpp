/*
 * Turns the outcome for one data file into a single line of JSON, either a fit or a failure. Both
 * builders fill a QJsonObject through small converters that map numbers and byte strings to JSON
 * values, then pass it to one function that serialises it and adds the line end. Only the failure
 * object has an "error" key, which tells the two apart.
 */
#include "BatchJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>

#include "RoundingWarning.h"

namespace corvan {
namespace {

// A single as the double nearest its shortest decimal that reads back to
// it, which QJsonDocument writes (as the shortest decimal for that double)
// with the same digits; JSON has no word for a value that is not finite.
QJsonValue Single(float value) {
  if (!std::isfinite(value)) return QJsonValue(QJsonValue::Null);
  char text[64];
  // For 0.1f the text is "0.1" and the result the double 0.1, where a plain widening would print
  // 0.10000000149011612.
  const auto written = std::to_chars(text, text + sizeof text, value);
  double shortest = 0;
  std::from_chars(text, written.ptr, shortest);
  return shortest;
}

QJsonValue Double(double value) {
  if (!std::isfinite(value)) return QJsonValue(QJsonValue::Null);
  return value;
}

QString Text(const std::string& bytes) {
  return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Compact output holds no line breaks, and one inside a string is escaped, so the added one ends
// the record.
std::string Line(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

}  // namespace

std::string FitJsonLine(const std::string& file, const WindowState& state, FitKind kind,
                        const DrawnFit& drawn, const std::string& resultFile,
                        const std::string& chart, const CoefficientRounding* hurting) {
  QJsonObject object;
  object["file"] = Text(file);
  object["points"] = drawn.NumPoints;
  QJsonArray names;
  QJsonArray coefficients;
  const float* coef = state.Coef.get();
  if (kind == FitKind::PowerLaw) {
    object["fit"] = "power";
    object["degree"] = QJsonValue(QJsonValue::Null);
    // The result file's two numbers: A = e^(ln A) in double, never
    // narrowed to a single, then B.
    names = QJsonArray{"A", "B"};
    // The first coefficient holds ln A, so a large one can overflow exp to infinity, which Double
    // turns into null.
    coefficients = QJsonArray{Double(std::exp(static_cast<double>(coef[0]))), Single(coef[1])};
  } else {
    object["fit"] = "polynomial";
    object["degree"] = state.MMax;
    // MMax is included: degree 2 gives a0, a1 and a2.
    for (int32_t i = 0; i <= state.MMax; ++i) {
      names.append(QString("a%1").arg(i));
      coefficients.append(Single(coef[i]));
    }
  }
  object["coefficient_names"] = names;
  object["coefficients"] = coefficients;
  object["residual_sd"] = Single(drawn.Fit.StdDev);
  object["verdict"] = drawn.Fit.Poor ? "poor" : "good";
  // WorstPoint above zero marks that there is a point to delete; it is the number reported, while
  // WorstIndex locates the coordinates in X and Y.
  if (drawn.Fit.WorstPoint > 0) {
    const int32_t i = drawn.Fit.WorstIndex;
    object["delete_point"] = QJsonObject{
        {"number", drawn.Fit.WorstPoint}, {"x", Single(drawn.X[i])}, {"y", Single(drawn.Y[i])}};
  } else {
    object["delete_point"] = QJsonValue(QJsonValue::Null);
  }
  object["result_file"] = Text(resultFile);
  object["chart"] = chart.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Text(chart));
  if (hurting != nullptr) {
    object["coefficient_rounding"] =
        QJsonObject{{"reach", Double(static_cast<double>(hurting->Reach))},
                    {"at_x", Single(hurting->FarthestX)},
                    {"mean_x", Double(hurting->MeanX)},
                    {"message", Text(RoundingWarning(*hurting, drawn.Fit.StdDev))}};
  } else {
    object["coefficient_rounding"] = QJsonValue(QJsonValue::Null);
  }
  return Line(object);
}

std::string FailureJsonLine(const std::string& file, const std::string& message, const char* kind,
                            int exitCode) {
  const QJsonObject error{{"message", Text(message)}, {"kind", kind}, {"exit_code", exitCode}};
  return Line(QJsonObject{{"file", Text(file)}, {"error", error}});
}

}  // namespace corvan
