#!/usr/bin/env bash
# Makes the Debian package from a build tree, unpacks it into a scratch
# folder and checks what a user gets: the programs as links in /usr/bin to
# the private folder that also holds the solver library, the desktop entry
# and the software centre's metainfo (both valid), the icons at every size,
# the manual page, the run-time packages named in Depends, and
# the unpacked batch tool fitting a fixture exactly as the build tree's does.
#   check_package.sh BUILD_DIR DATA_FILE BUILD_TREE_CORVAN_FIT
set -euo pipefail
build_dir=$1 data=$2 reference=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
deb=$scratch/out/corvan_1.0_amd64.deb
[[ -f $deb ]] || fail "no corvan_1.0_amd64.deb in $(ls "$scratch/out")"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-wqy-zenhei qt6-translations-l10n libqt6widgets6 libqcustomplot2.1-qt6 libgsf-1-114; do
  [[ ",$depends," == *", $needed"[\ ,]* || "$depends" == "$needed"[\ ,]* ]] ||
    fail "Depends lacks $needed: $depends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in corvan corvan-fit; do
  [[ -L $root/usr/bin/$program ]] || fail "/usr/bin/$program is not a link"
  [[ $(readlink "$root/usr/bin/$program") == ../lib/corvan/$program ]] ||
    fail "/usr/bin/$program points to $(readlink "$root/usr/bin/$program")"
  [[ -x $root/usr/lib/corvan/$program ]] || fail "no /usr/lib/corvan/$program"
done
for file in usr/lib/corvan/libQuelmarDll.so usr/lib/corvan/libcorvan-fit-chart.so \
            usr/share/applications/corvan.desktop \
            usr/share/metainfo/org.example.corvan.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/corvan.svg; do
  [[ -f $root/$file ]] || fail "no /$file"
done
# An icon at every size a launcher or a HiDPI dock asks for, each really of
# its size, so that none is scaled up and blurred.
for size in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/corvan.png
  [[ -f $icon ]] || fail "no ${size}x$size icon"
  [[ $(identify -format '%wx%h' "$icon") == "${size}x$size" ]] ||
    fail "the ${size}x$size icon is $(identify -format '%wx%h' "$icon")"
done
# What the software centre and the launcher read is valid without a hint:
# an entry that opens the one file it is given, in one main category.
validation=$(desktop-file-validate "$root/usr/share/applications/corvan.desktop" 2>&1) ||
  fail "desktop-file-validate: $validation"
[[ -z $validation ]] || fail "desktop-file-validate: $validation"
grep -qx 'Exec=corvan %f' "$root/usr/share/applications/corvan.desktop" ||
  fail "the desktop entry does not hand the program its file"
appstreamcli validate --pedantic --no-net --explain \
  "$root/usr/share/metainfo/org.example.corvan.metainfo.xml" >"$scratch/appstream.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$scratch/appstream.txt")"
grep -q 'Validation was successful\.$' "$scratch/appstream.txt" ||
  fail "appstreamcli validate: $(cat "$scratch/appstream.txt")"
compgen -G "$root/usr/share/man/man1/corvan-fit.1*" >/dev/null || fail "no manual page"

# The same fit by the unpacked tool and by the build tree's: byte-identical
# result files and the same footer.  The unpacked tool can only have found
# the solver in its own private folder.
mkdir "$scratch/unpacked" "$scratch/built"
cp "$data" "$scratch/unpacked/data.txt"
cp "$data" "$scratch/built/data.txt"
unpacked_out=$(cd "$scratch/unpacked" && "$root/usr/bin/corvan-fit" --degree 2 data.txt) ||
  fail "the unpacked corvan-fit failed"
built_out=$(cd "$scratch/built" && "$reference" --degree 2 data.txt)
[[ "$unpacked_out" == "$built_out" ]] || fail "footer '$unpacked_out' vs '$built_out'"
cmp "$scratch/unpacked/data-Result.txt" "$scratch/built/data-Result.txt" ||
  fail "result files differ"
# The chart comes from a module the tool finds in the same private folder.
(cd "$scratch/unpacked" && "$root/usr/bin/corvan-fit" --degree 2 --chart chart.png data.txt \
  >/dev/null) || fail "the unpacked corvan-fit drew no chart"
[[ $(head -c 4 "$scratch/unpacked/chart.png" | od -An -c | tr -d ' ') == '211PNG' ]] ||
  fail "the unpacked corvan-fit's chart is no PNG"
echo "package ok: $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version), $(stat -c %s "$deb") bytes"
