/*
 * Draws an assessed fit with Qt and writes it as a picture, behind two entry points that the batch
 * tool looks up by name after loading the module at run time.
 */
#include "BatchChart.h"

#include <QApplication>
#include <fontconfig/fontconfig.h>

#include <type_traits>

#include "ChartDraw.h"
#include "ChartPanel.h"
#include "QuietMessages.h"

namespace corvan {
namespace {

// A chart needs an application object; without a display it renders
// offscreen.
int SaveChart(const BatchOptions& options, const DrawnFit& drawn, int argc, char** argv) {
  // Qt picks its platform when QApplication is constructed, so this must come first; a platform
  // the caller has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  InstallQuietMessageHandler();
  QApplication app(argc, argv);
  TChartDraw chart;
  chart.resize(BatchChartSize());
  chart.ShowFit(drawn, nullptr);
  if (options.residuals) chart.ShowResidualsView(nullptr);
  const QString path = QString::fromLocal8Bit(options.chartFile.c_str());
  switch (options.chartFormat) {
    case ChartFormat::Wmf:
      chart.SaveMetafile(path);
      break;
    case ChartFormat::Png:
      chart.SavePng(path);
      break;
    case ChartFormat::Svg:
      chart.SaveSvg(path);
      break;
    case ChartFormat::Pdf:
    case ChartFormat::None:  // the options admit no chart file without a format
      chart.SavePdf(path);
      break;
  }
  return 0;
}

}  // namespace
}  // namespace corvan

// C linkage keeps the symbol equal to kSaveBatchChart, the string it is looked up by.
extern "C" __attribute__((visibility("default"))) int CorvanSaveBatchChart(
    const corvan::BatchOptions& options, const corvan::DrawnFit& drawn, int argc, char** argv) {
  return corvan::SaveChart(options, drawn, argc, argv);
}
// The looked-up address is cast without any check, so a signature that drifted would otherwise
// only show at run time.
static_assert(std::is_same_v<decltype(&CorvanSaveBatchChart), corvan::SaveBatchChart>,
              "the tool calls the entry through SaveBatchChart");

extern "C" __attribute__((visibility("default"))) void CorvanWarmBatchChart() { FcInit(); }
static_assert(std::is_same_v<decltype(&CorvanWarmBatchChart), corvan::WarmBatchChart>,
              "the tool calls the entry through WarmBatchChart");
