#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Safe to run again: apt-get skips what is already installed.
#   --windows-cross  also what builds and tests the Windows edition: both
#                    MinGW-w64 compilers, Wine for both widths (32-bit Wine
#                    needs the i386 architecture) with unixODBC and FreeTDS of
#                    each width behind its odbc32, and the zh_CN.UTF-8 locale,
#                    from which Wine takes code page 936 and the file names
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  qt6-base-dev libgl-dev qt6-translations-l10n
  unixodbc unixodbc-dev tdsodbc freetds-bin libsqliteodbc
  nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei xvfb xauth
  # the rollout playbook and its tests; ansible brings the ansible.windows collection
  ansible-core ansible ansible-lint
  # the Debian package of the command line: CPack finds the libraries it links with file and
  # dpkg-shlibdeps
  file dpkg-dev
)
windows=0
[ "${1:-}" = "--windows-cross" ] && windows=1
if [ $windows -eq 1 ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine wine64 wine32:i386 fonts-wine
    libodbc2:i386 tdsodbc:i386
    # Loaded by Wine's X11 driver when a window is shown (libwine only
    # recommends them): smooth text, the busy pointer, screen modes.
    libxrender1 libxcursor1 libxi6 libxrandr2 libxcomposite1 libxinerama1 libxfixes3
    locales
  )
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

if [ $windows -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Kept in locale.gen so that a later locale-gen does not drop it.
if [ $windows -eq 1 ] && ! locale -a | grep -qx 'zh_CN.utf8'; then
  "${sudo_cmd[@]}" sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen > /dev/null
  "${sudo_cmd[@]}" locale-gen
fi
