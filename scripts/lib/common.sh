# Shared by the scripts: install what is missing, then build.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# What a fresh Debian 12 machine lacks to build and run the application alone
# (help2man makes resmerge's manual page from its --help; expat reads XLIFF;
# uchardet tells the code page of a legacy table where the locale does not).
APP_PACKAGES=(
    cmake ninja-build g++ pkg-config help2man libexpat1-dev libuchardet-dev
    qt6-base-dev qt6-base-dev-tools
    fonts-dejavu-core
)

# What building the Debian packages and checking them needs besides.
PACKAGING_PACKAGES=(dpkg-dev debhelper file lintian appstream desktop-file-utils)

# ... and to build, test and package everything (gettext: msgfmt and msgcat
# check the PO files resmerge writes; git: the merges by key run in real
# repositories; translate-toolkit's pofilter is what check's printf and braces
# verdicts are compared with, and it and xmllint read the XLIFF files
# resmerge writes; python3-jsonschema validates its SARIF logs).
PACKAGES=(
    "${APP_PACKAGES[@]}"
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    xvfb xauth xdotool x11-utils libxcb1-dev strace
    gettext git translate-toolkit python3-jsonschema libxml2-utils
    "${PACKAGING_PACKAGES[@]}"
)

# install_missing <package...>: installs those of the Debian packages named
# that are not installed yet.
install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Install them as root, then run this script again:" >&2
            echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
            exit 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

# ensure_packages [package...]: everything in PACKAGES, and the packages named.
ensure_packages() {
    install_missing "${PACKAGES[@]}" "$@"
}

# Microsoft's SARIF Multitool, from npm: the tests validate check's SARIF logs
# with it against GitHub's rules. It is a self-contained .NET program, which
# needs ICU; it goes beside the build folders, which the source package leaves
# out.
SARIF_MULTITOOL_VERSION=5.7.0
SARIF_MULTITOOL_DIR="$ROOT/build-tools/sarif-multitool"
ensure_sarif_multitool() {
    local tool="$SARIF_MULTITOOL_DIR/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
    [ -x "$tool" ] && return 0
    command -v npm >/dev/null 2>&1 || install_missing npm
    install_missing libicu72
    npm install --prefix "$SARIF_MULTITOOL_DIR" --no-audit --no-fund --loglevel=error \
        "@microsoft/sarif-multitool@$SARIF_MULTITOOL_VERSION"
    chmod a+rx "$tool"
}

# configure <build folder> [cmake options...]
# Configures when the folder is new or the options differ from last time.
configure() {
    local dir=$1
    shift
    local options="$*"
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.configured-with" 2>/dev/null)" != "$options" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
        printf '%s' "$options" >"$dir/.configured-with"
    fi
}

# configure_and_build <build folder> [cmake options...]
# Configures as `configure` does, then builds everything incrementally.
configure_and_build() {
    configure "$@"
    cmake --build "$1" -j "$(nproc)"
}
