# Shared set-up of ./play and ./check: the Debian packages, then the build.
# Sourced, not run.

KVL2_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libbenchmark-dev libsdl2-dev libfreetype-dev
  fonts-dejavu-core fonts-liberation espeak-ng sox
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev ffmpeg
)

kvl2_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever is missing; a machine that has everything installs nothing.
kvl2_install_packages() {
  local missing=()
  for p in "${KVL2_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    kvl2_as_root apt-get update
    kvl2_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# kvl2_build <dir> [cmake args...]
kvl2_build() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  ninja -C "$dir"
}
