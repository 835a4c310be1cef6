# Debian packages the build and the tests need; sourced by ./test and ./run.
PIVORA_PACKAGES=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev tmux clang libclang-rt-14-dev zlib1g-dev console-setup-linux)
# What the benchmarks compare with (scripts/bench_editor); not needed to build or test.
PIVORA_BENCH_PACKAGES=(nano)

# ensure_packages [PACKAGE...]: the given packages, by default PIVORA_PACKAGES.
ensure_packages() {
  local missing=()
  local p
  [ $# -gt 0 ] || set -- "${PIVORA_PACKAGES[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}
