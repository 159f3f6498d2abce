# Shared settings of the project's scripts. Source it; it sets ROOT and the
# private Wine environment (prefix, HOME and XDG folders under build/), so no
# run ever writes into the user's real home or Documents.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR="$ROOT/build/win64"
WINE_LOADER=/usr/lib/wine/wine64
[ -x "$WINE_LOADER" ] || WINE_LOADER=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
WINESERVER_BIN=/usr/lib/wine/wineserver64
[ -x "$WINESERVER_BIN" ] || WINESERVER_BIN=$(command -v wineserver || echo /usr/lib/wine/wineserver)

qm_wine_env()
{
    local base="$ROOT/build/wine-env"
    export WINEPREFIX="${QM_WINEPREFIX:-$base/prefix}"
    export HOME="$base/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DOCUMENTS_DIR="$HOME/Documents" XDG_RUNTIME_DIR="$base/run"
    export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

qm_prepare_prefix()
{
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: creating the private prefix (once)..."
        "$WINE_LOADER" wineboot -i >/dev/null 2>&1 || true
        "$WINESERVER_BIN" -w
    fi
    qm_install_wine_fonts
}

# Wine looks for fonts in the prefix's Fonts folder, not where Debian's
# fonts-wine puts them: copy its TrueType files there (Tahoma, ...).
qm_install_wine_fonts()
{
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" file
    mkdir -p "$fonts"
    for file in /usr/share/wine/fonts/*.ttf; do
        [ -e "$file" ] || continue
        [ -e "$fonts/${file##*/}" ] || cp "$file" "$fonts/"
    done
}

# Starts a private X display unless QM_KEEP_DISPLAY is set; sets DISPLAY.
qm_start_xvfb()
{
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
        QM_XVFB_PID=$!
        for _ in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        if kill -0 "$QM_XVFB_PID" 2>/dev/null; then
            export DISPLAY=":$n"
            return 0
        fi
    done
    echo "error: could not start Xvfb" >&2
    return 1
}

qm_stop_xvfb()
{
    [ -n "${QM_XVFB_PID:-}" ] && kill "$QM_XVFB_PID" 2>/dev/null || true
}

qm_configure_and_build()
{
    "$ROOT/scripts/setup"
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
    fi
    cmake --build "$BUILD_DIR" -- -j"$(nproc)"
}
