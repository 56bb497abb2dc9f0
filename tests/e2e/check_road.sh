#!/usr/bin/env bash
# The files the road of road.sh wrote, checked:
# - sample-Result.txt: the exact cubic 2 - 3x + x^2/4 + x^3/8 at degree 3,
#   byte for byte (GBK texts, CR LF, "%10.9f"), and the same bytes as the
#   batch tool writes for the same data;
# - power-Result.txt: the batch tool's bytes for the same workbook, with
#   A = 3 and B = 0.5 to six decimals (y = 3 x^0.5);
# - chart.WMF: a placeable metafile that libwmf's wmf2svg reads, holding
#   the footer line (in GBK) that the batch tool prints for the same fit.
#   check_road.sh WORK BATCH_TOOL ARTIFACTS
set -euo pipefail
work=$1
batch=$2
artifacts=$3
window=$work/window
cd "$work/batch"

problems=0
problem() {
  echo "FAIL: $*" >&2
  problems=$((problems + 1))
}

# The texts in GBK: 形式为, 结果如下：, 计算精度：.
form=$'\xd0\xce\xca\xbd\xce\xaa'
result=$'\xbd\xe1\xb9\xfb\xc8\xe7\xcf\xc2\xa3\xba'
precision=$'\xbc\xc6\xcb\xe3\xbe\xab\xb6\xc8\xa3\xba'
printf '%s\r\n%s\r\n\r\n%s\r\n%s\r\n%s\r\n%s' \
  "${form}Y=a0+a1*X+a2*X^2+...+am*X^m" "$result" "$precision" $'0.000001000\t' \
  $'a0\t\ta1\t\ta2\t\ta3\t\t' $'2.000000000\t-3.000000000\t0.250000000\t0.125000000\t' \
  >"$artifacts/expected-sample-Result.txt"
cmp "$window/sample-Result.txt" "$artifacts/expected-sample-Result.txt" ||
  problem "sample-Result.txt is not the exact cubic's"

footer=$("$batch" --degree 3 sample.txt) || problem "corvan-fit --degree 3 failed"
cmp "$window/sample-Result.txt" sample-Result.txt || problem "sample-Result.txt differs from corvan-fit's"
"$batch" --power power.xls >/dev/null || problem "corvan-fit --power failed"
cmp "$window/power-Result.txt" power-Result.txt || problem "power-Result.txt differs from corvan-fit's"
coefficients=$(tail -c 40 "$window/power-Result.txt" | tr -d '\r' | tail -n 1)
awk -v line="$coefficients" 'BEGIN { split(line, c, "\t")
  exit !(c[1] - 3 < 1e-6 && 3 - c[1] < 1e-6 && c[2] - 0.5 < 1e-6 && 0.5 - c[2] < 1e-6) }' ||
  problem "power law A, B = $coefficients, not 3, 0.5"

wmf=$window/chart.WMF
[[ $(head -c 4 "$wmf" | od -An -tx1 | tr -d ' ') == d7cdc69a ]] || problem "chart.WMF: no placeable key"
wmf2svg -o "$artifacts/chart.svg" "$wmf" >"$artifacts/wmf2svg.log" 2>&1 || problem "wmf2svg cannot read chart.WMF"
grep -q '<svg' "$artifacts/chart.svg" 2>/dev/null || problem "wmf2svg wrote no picture"
echo "footer: $footer"
gbk_footer=$(printf '%s' "$footer" | iconv -f UTF-8 -t GBK | od -An -tx1 | tr -d ' \n')
od -An -tx1 "$wmf" | tr -d ' \n' | grep -q "$gbk_footer" || problem "chart.WMF lacks the footer \"$footer\""

((problems == 0))
