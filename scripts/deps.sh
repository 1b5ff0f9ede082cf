# Sourced by the scripts: installs the Debian packages the build and the tests need.
VANTOR_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev libgl-dev
    # the SQLite driver of Qt SQL, for the ratings library
    libqt6sql6-sqlite
    # Qt's own Chinese texts (standard buttons, context menus), built into the program
    qt6-translations-l10n
    libbenchmark-dev libxlsxwriter-dev
    # the analysis window's charts; their CMake package needs Qt's OpenGL one, not pulled in
    qt6-charts-dev libqt6opengl6-dev
    # ICU's dictionary word break finds the terms of Chinese comments
    libicu-dev
    # reads the marketplaces' JSON rating lists
    libsimdjson-dev
    # keeps the shopper's login session in the system's credential store
    qtkeychain-qt6-dev
    # reads the exported workbooks back in the tests
    python3 python3-openpyxl
    xvfb xauth fonts-wqy-microhei
    # decodes the start-up sound (mp3) at run time
    gstreamer1.0-plugins-good
)

vantor_install_deps() {
    local missing=()
    for pkg in "${VANTOR_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}

vantor_build() {
    local dir="$1"
    shift
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$VANTOR_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${VANTOR_BUILD_TYPE:-RelWithDebInfo}" \
        "${launcher[@]}" "$@"
    # VANTOR_BUILD_TARGET narrows the build to one target.
    cmake --build "$dir" --parallel "$(nproc)" ${VANTOR_BUILD_TARGET:+--target "$VANTOR_BUILD_TARGET"}
}
