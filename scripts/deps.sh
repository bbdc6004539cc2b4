#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when
# any of them is missing. Runs apt-get update only when something is missing.
set -euo pipefail

packages=(cmake g++ make ccache pkg-config
          qt6-base-dev libqcustomplot-dev nlohmann-json3-dev
          libgtest-dev googletest clang-format
          libgl1-mesa-dev xvfb xauth imagemagick)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
