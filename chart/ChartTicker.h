// An axis ticker that writes its labels with one of the program's number
// patterns ("#,##0.######" and the like) instead of Qt's number formats.
#pragma once

#include <qcustomplot.h>

#include <string>

class ChartTicker : public QCPAxisTicker {
 public:
  explicit ChartTicker(std::string pattern);

  const std::string& Pattern() const { return pattern_; }

 protected:
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override;

 private:
  std::string pattern_;
};
