#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Fenwix5 needs.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git python3
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6openglwidgets6
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libjpeg62-turbo-dev libzip-dev libfreexl-dev libxlsxwriter-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth fonts-liberation fonts-dejavu-core locales
  openbox xdotool  # a window manager and real key presses for the tests of the keyboard on X11
  strace  # watches which files the engines open (the test of the path records' uses)
  xterm  # the terminal window an add-in program runs in, where the desktop names none
  emf2svg libwmf-bin fonts-urw-base35 poppler-utils  # converters that tests check the graph files with (wmf2svg needs the fonts)
  libgif-dev giflib-tools python3-pil  # reference GIF files and decodings (imaging/tests/reference)
  libfuse3-dev  # the driver of a disk that hangs on command, for the tests of a stalled stick
  exfatprogs exfat-fuse fuse3  # a real disk that ignores letter case (an exFAT image mounted through FUSE) for the tests of names
  strace  # the count of a run's fsync calls in the runner's benchmark
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A comma-decimal locale for the tests that prove numbers never follow the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "install-deps: generating de_DE.UTF-8"
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  else
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
fi
