// Every text the user meets, in UTF-8.  Files that need the GBK bytes of a
// text (the result file) convert them where they are written.
#pragma once

namespace corvan::texts {

inline constexpr char kAppTitle[] = "Corvan(拟合给定数据列的曲线)";
inline constexpr char kMainCaption[] = "Corvan.exe   V1.0";
inline constexpr char kErrorCaption[] = "Error";

// Fit settings.
inline constexpr char kBadPrecisionAtStart[] = "应输入正确的小数";
inline constexpr char kBadHighestPower[] = "应输入0到10之间的正整数";
inline constexpr char kBadPrecision[] = "依设备计算能力输入适当的小数";
// The bounds 0 and 10 are written into this text and kBadHighestPower, so both must follow the
// range accepted.
inline constexpr char kHintHighestPower[] = "输入0到10之间的整数";
inline constexpr char kHintPrecision[] = "输入小于1的正小数";
// Both reset texts satisfy the hints above: 1 lies within 0 to 10, and 0.00001 is a positive
// decimal below 1.
inline constexpr char kResetHighestPower[] = "1";
inline constexpr char kResetPrecision[] = "0.00001";
// As a printf format this needs exactly one string: abc gives 'abc' is not a valid integer value.
inline constexpr char kNotValidInteger[] = "'%s' is not a valid integer value";
inline constexpr char kNotValidFloat[] = "'%s' is not a valid floating point value";

// Open command and readers.
inline constexpr char kOpenTitle[] = "打开数据源";
// Descriptions and patterns alternate between bars, and a semicolon joins patterns within one
// entry. The two literals become one string, so the bar ending the first keeps the xlsx and CSV
// entries apart.
inline constexpr char kOpenFilter[] =
    "文本源(*.txt)|*.txt|Excel源(*.xls)|*.xls|Excel源(*.xlsx)|*.xlsx|"
    "CSV文件(*.csv;*.tsv)|*.csv;*.tsv|所有文件(*.*)|*.*";
inline constexpr char kReadFileError[] = "读取文件错误";
// Says that fewer than 3 points cannot be fitted; the limit is part of the text.
inline constexpr char kTooFewPoints[] = "数据点个数小于3，不能拟合";
inline constexpr char kDataFormatError[] = "数据格式有误请核对";
inline constexpr char kCannotStartExcel[] = "无法启动Excel";

// Fit commands.
inline constexpr char kCantLoadLibrary[] = "Can't Load Library!";
inline constexpr char kCantGetProc[] = "Can't Get Proc Tessiv Address!";
inline constexpr char kCantFree[] = "Can't Free!";
inline constexpr char kNoDataLoaded[] = "还没有打开数据文件";
inline constexpr char kNoHighestPower[] = "还没有设定多项式拟合的最高次幂";
// Followed by the point's number and kPowerLawNotPositiveTail.
inline constexpr char kPowerLawNotPositiveHead[] = "Y=Ax^B拟合要求X和Y都大于0：第";
// With point 3 the joined message ends in 第3个点不符合, meaning that point 3 does not have both X and Y
// above 0.
inline constexpr char kPowerLawNotPositiveTail[] = "个点不符合";
// Followed by the result file's full path and the system's reason in
// full-width brackets.
inline constexpr char kCannotWriteResult[] = "无法写入结果文件：";
inline constexpr char kReasonOpen[] = "（";
inline constexpr char kReasonClose[] = "）";

// Draw command and chart.
// Followed by the chosen file name.
inline constexpr char kCannotWriteChart[] = "无法保存图像：";
inline constexpr char kNoNewFit[] = "还没有重新拟合曲线";
inline constexpr char kChartTitle[] = "原始数据点与拟合曲线";
// The number follows the full-width colon directly: 0.25 in the pattern #0.000000 gives
// 剩余标准偏差：0.250000.
inline constexpr char kFooterStart[] = "剩余标准偏差：";
// Good fit below 0.5, poor fit above it: the limit is spelled out in both verdicts, so a change to
// it must reach both.
inline constexpr char kVerdictGood[] = "<0.5   拟合效果好";
inline constexpr char kVerdictPoor[] = ">0.5   拟合效果差";
// Head, point number and tail join without spaces: 7 gives 建议删除第7个点, advice to delete point 7.
inline constexpr char kDeleteHead[] = "建议删除第";
inline constexpr char kDeleteTail[] = "个点";
inline constexpr char kAxisX[] = "X序列";
inline constexpr char kAxisLeft[] = "原始值与拟合值";
// States the sign of a residual, original minus fitted, which matches the y - fitted of
// FormResiduals.
inline constexpr char kAxisRight[] = "残差值(原始值--拟合值)";
inline constexpr char kSaveFilter[] = "图元文件(*.wmf)|*.wmf";
// The extension stands without a dot, unlike the pattern in kSaveFilter.
inline constexpr char kSaveDefaultExt[] = "WMF";

// Menus.
inline constexpr char kMenuFile[] = "文件";
inline constexpr char kMenuOpen[] = "打开数据文件";
inline constexpr char kMenuFit[] = "拟合并导出数据";
inline constexpr char kMenuPolynomial[] = "多项式拟合";
inline constexpr char kMenuPowerLaw[] = "Y=Ax^B拟合";
inline constexpr char kMenuDraw[] = "绘图";
inline constexpr char kMenuHelp[] = "帮助";
inline constexpr char kMenuAbout[] = "关于";
inline constexpr char kMenuExitTop[] = "退出";
// Same wording as kMenuExitTop but a separate constant, so rewording one leaves the other
// unchanged.
inline constexpr char kMenuExit[] = "退出";
inline constexpr char kLabelHighestPower[] = "多项式拟合的最高次幂";
inline constexpr char kLabelPrecision[] = "拟合精度";
inline constexpr char kPopupToggleMeasured[] = "显示/隐藏原曲线值";
inline constexpr char kPopupToggleFitted[] = "显示/隐藏拟合曲线值";
inline constexpr char kPopupShowResiduals[] = "显示残差曲线";
inline constexpr char kPopupSaveA[] = "保存图象";
inline constexpr char kPopupToggleResiduals[] = "显示/隐藏残差值";
inline constexpr char kPopupShowMeasured[] = "显示原曲线和拟合曲线";
// Means the same as kPopupSaveA but is written with a different last character, so a text search
// for one misses the other.
inline constexpr char kPopupSaveB[] = "保存图像";

// About box.
inline constexpr char kAboutCaption[] = "关于";
inline constexpr char kAboutVersion[] = "版本：1.0";
inline constexpr char kAboutAuthorHead[] = "作者：";
inline constexpr char kAboutMessengerHead[] = "QQ：";
inline constexpr char kAboutMailHead[] = "Email:";
inline constexpr char kAboutClose[] = "关闭";

}  // namespace corvan::texts
