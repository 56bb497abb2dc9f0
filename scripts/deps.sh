#!/usr/bin/env bash
# Installs the Debian packages Corvan needs to build, run, test and package,
# and only those that are missing, so that a second run costs nothing.
# Recommendations are not installed, so every package a step needs is named
# here, also one that another package only recommends (libwmf's fonts).
#   scripts/deps.sh          build + run + test packages
#   scripts/deps.sh bench    also the peers the benchmarks compare against
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libqcustomplot-dev libxcb1-dev qt6-translations-l10n libfontconfig-dev
  libgmp-dev libeigen3-dev libuemf-dev libgsf-1-dev libxml2-dev zlib1g-dev libisal-dev libfast-float-dev
  libgtest-dev libgmock-dev
  fonts-wqy-zenhei xvfb xauth xdotool imagemagick openbox x11-utils xclip
  icewm fluxbox xfwm4 dbus-daemon shared-mime-info
  weston xwayland qt6-wayland
  libwmf-bin fonts-urw-base35
  dpkg-dev file groff-base appstream desktop-file-utils
  clang libclang-rt-14-dev
)
if [[ "${1:-}" == "bench" ]]; then
  packages+=(python3-numpy python3-pandas python3-matplotlib python3-xlrd python3-xlwt python3-openpyxl r-cran-data.table r-cran-readxl gnuplot-nox time)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
