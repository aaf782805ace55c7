# Sourced by the scripts: installs the Debian packages the build needs when
# they are missing. Runs apt-get update once, only if something is missing.
lk_need_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "latchkey: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

LK_BUILD_PACKAGES=(cmake ninja-build g++ nlohmann-json3-dev libgtest-dev libbenchmark-dev mono-mcs mono-runtime
  pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libcurl4-openssl-dev fonts-dejavu-core
  xvfb xauth xdotool imagemagick librsvg2-bin sox libsox-fmt-base time zlib1g-dev libpng-dev libwebp-dev graphviz)

# The web build (Emscripten; Node runs its tools and the page's server) and
# its browser tests (Chromium, driven by playwright-core from npm). Some
# Node.js packages carry npm themselves and conflict with Debian's, so npm is
# asked for only when there is no npm command.
LK_WEB_PACKAGES=(emscripten nodejs chromium)
command -v npm >/dev/null 2>&1 || LK_WEB_PACKAGES+=(npm)

# The fuzz targets: clang with its libFuzzer runtime (the `fuzz` preset).
LK_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
