#!/usr/bin/env bash
# Runs the README's two commands the way a newcomer meets them: as root in a
# minimal Debian 12 root that has nothing but what debootstrap's minbase
# brings, with the committed tree put into it.  A package that a step needs
# and scripts/deps.sh does not name fails here, even when the machine this
# runs on has it installed by hand.
#
#   scripts/fresh-check.sh [REV]      (REV defaults to HEAD; needs root)
#
# In order, in one fresh root:
#   1. scripts/run.sh must build and start the window and keep it running
#      until this script stops it;
#   2. scripts/test.sh must pass;
#   3. scripts/package.sh must make the Debian package;
# then, in a second fresh root, `apt-get install` of that package must pull
# in everything it needs, and /usr/bin/corvan-fit must fit a data file and
# save its chart.
#
# The mirror is read from this machine's apt sources at run time.  The base
# root is kept as a tarball in CORVAN_FRESH_CACHE (default
# /var/cache/corvan-fresh) so that later runs skip debootstrap; delete it to
# start from a newer Debian.  Logs land in CORVAN_FRESH_LOGS (default
# build-fresh/ in the tree this runs from).  It is not part of .ci/run: it
# takes about half an hour on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD
rev=${1:-HEAD}
cache=${CORVAN_FRESH_CACHE:-/var/cache/corvan-fresh}
logs=${CORVAN_FRESH_LOGS:-$tree/build-fresh}
suite=bookworm

say() { printf '== %s\n' "$*"; }
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || fail "run as root: debootstrap, chroot and mount need it"
git rev-parse --verify -q "$rev^{commit}" >/dev/null || fail "no commit $rev"
if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

# The first Debian archive (not the security one) that this machine's apt
# sources name for the suite, in either the deb822 or the one-line form.
mirror_uri() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk -v suite="$suite" '
      BEGIN { RS = ""; FS = "\n" }
      {
        uris = ""; suites = ""; types = ""; enabled = 1
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) uris = substr($i, 6)
          if ($i ~ /^Suites:/) suites = " " substr($i, 8) " "
          if ($i ~ /^Types:/) types = $i
          if ($i ~ /^Enabled: *no/) enabled = 0
        }
        if (enabled && types ~ /[ :]deb( |$)/ && suites ~ (" " suite " ")) {
          split(uris, u, " "); for (k in u) if (u[k] != "") { print u[k]; exit }
        }
      }' "$f"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2 }' /etc/apt/sources.list
  fi
}
mirror=$(mirror_uri | head -n 1)
[[ -n $mirror ]] || fail "no $suite archive in this machine's apt sources"

mkdir -p "$cache" "$logs"
base=$cache/$suite-minbase.tar
work=$(mktemp -d /var/tmp/corvan-fresh.XXXXXX)
mounts=()
pgids=()
cleanup() {
  local pg m i
  for pg in "${pgids[@]}"; do kill -TERM -- "-$pg" 2>/dev/null || true; done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R -l "${mounts[i]}" 2>/dev/null || true
  done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

if [[ ! -f $base ]]; then
  say "debootstrap --variant=minbase $suite from $mirror (kept in $base)"
  debootstrap --variant=minbase "$suite" "$work/base" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
    fail "debootstrap failed, see $logs/debootstrap.log"
  tar -C "$work/base" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf --one-file-system "$work/base"
fi

# A fresh root from the base tarball, with this machine's apt sources and
# the Acquire settings they rely on, a resolver, and /proc, /sys, /dev.  The
# root is a mount point of its own, as a machine's root is: a test that
# makes a mount namespace (unshare -m) sets the propagation of /, which
# fails on a plain folder.
new_root() {
  local root=$1
  mkdir -p "$root"
  mount --bind "$root" "$root" && mounts+=("$root")
  tar -C "$root" -xf "$base"
  rm -f "$root/etc/apt/sources.list"
  cp -a /etc/apt/sources.list.d/. "$root/etc/apt/sources.list.d/" 2>/dev/null || true
  [[ -f /etc/apt/sources.list ]] && cp /etc/apt/sources.list "$root/etc/apt/"
  # Only the sources that point at Debian's own archives: others would need
  # keys the fresh root does not have.
  local f
  for f in "$root"/etc/apt/sources.list.d/*; do
    [[ -f $f ]] || continue
    grep -q 'debian' "$f" && [[ $f == *.sources || $f == *.list ]] || rm -f "$f"
  done
  apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date) ' \
    >"$root/etc/apt/apt.conf.d/00fresh-check" || true
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc" && mounts+=("$root/proc")
  mount -t sysfs sysfs "$root/sys" && mounts+=("$root/sys")
  mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounts+=("$root/dev")
}

# A login-like shell in the root: root's home, a plain PATH, nothing of
# this machine's environment.
in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "$*"
}

root=$work/root
say "fresh root from $base; tree $(git rev-parse --short "$rev")"
new_root "$root"
mkdir -p "$root/root/corvan"
git archive "$rev" | tar -x -C "$root/root/corvan"

# 1. scripts/run.sh: set up, build, start.  It runs in a process group of
# its own so that it and the virtual X server it starts can be stopped
# together.  The window is up once its program runs and stays running.
say "scripts/run.sh (log: $logs/run.log)"
setsid bash -c 'exec "$@"' _ chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  /bin/bash -c 'cd /root/corvan && scripts/run.sh' >"$logs/run.log" 2>&1 &
run_pid=$!
pgids+=("$run_pid")
program=$root/root/corvan/build/bin/corvan
started=
for ((waited = 0; waited < 3600; waited += 5)); do
  kill -0 "$run_pid" 2>/dev/null || break
  for exe in /proc/[0-9]*/exe; do
    if [[ $(readlink "$exe" 2>/dev/null) == "$program" ]]; then
      started=${exe#/proc/}
      started=${started%/exe}
      break 2
    fi
  done
  sleep 5
done
[[ -n $started ]] || { tail -n 30 "$logs/run.log"; fail "scripts/run.sh did not start the window"; }
sleep 15
kill -0 "$started" 2>/dev/null || { tail -n 30 "$logs/run.log"; fail "the window ended by itself"; }
kill -TERM -- "-$run_pid" 2>/dev/null || true
wait "$run_pid" 2>/dev/null || true
pgids=()
say "scripts/run.sh started the window and it kept running"

say "scripts/test.sh (log: $logs/test.log)"
if ! in_root "$root" 'cd /root/corvan && scripts/test.sh' >"$logs/test.log" 2>&1; then
  grep -E 'tests passed|FAILED|Failed|FAIL' "$logs/test.log" | tail -n 30
  # What the failing tests left (ctest's logs, the end-to-end screenshots)
  # goes before the root does.
  for tree in build build-asan; do
    mkdir -p "$logs/$tree"
    cp -r "$root/root/corvan/$tree"/Testing/Temporary "$root/root/corvan/$tree"/e2e-artifacts* \
      "$logs/$tree/" 2>/dev/null || true
  done
  fail "scripts/test.sh failed in the fresh root"
fi
grep -E 'tests passed' "$logs/test.log" || true

say "scripts/package.sh (log: $logs/package.log)"
in_root "$root" 'cd /root/corvan && scripts/package.sh' >"$logs/package.log" 2>&1 ||
  { tail -n 30 "$logs/package.log"; fail "scripts/package.sh failed"; }
deb=$(ls "$root"/root/corvan/build/corvan_*_amd64.deb)
cp "$deb" "$logs/"

# 4. The package alone, in a second fresh root: apt resolves its Depends.
say "apt-get install of $(basename "$deb") in a second fresh root (log: $logs/install.log)"
root2=$work/root2
new_root "$root2"
cp "$deb" "$root2/root/"
mkdir -p "$root2/root/data"
cp tests/fixtures/batch/square.txt "$root2/root/data/"
in_root "$root2" "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /root/$(basename "$deb")" \
  >"$logs/install.log" 2>&1 || { tail -n 30 "$logs/install.log"; fail "the package does not install"; }
in_root "$root2" 'cd /root/data && /usr/bin/corvan-fit --degree 2 --chart square.png square.txt && test -s square-Result.txt && test -s square.png' \
  >"$logs/installed-fit.log" 2>&1 || { cat "$logs/installed-fit.log"; fail "the installed corvan-fit failed"; }
cat "$logs/installed-fit.log"
say "fresh-check passed"
