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

# The prefix that every test entry copies (scripts/lib/test-entry): the
# private prefix, made once and marked with the Wine version; a new Wine
# version updates it once here, not in every copy. Safe when entries start
# side by side. Sets QM_TEMPLATE_PREFIX.
qm_prepare_template()
{
    export QM_TEMPLATE_PREFIX="${QM_TEMPLATE_PREFIX:-$ROOT/build/wine-env/prefix}"
    local stamp="$QM_TEMPLATE_PREFIX/.qm-template" version
    version=$("$WINE_LOADER" --version 2>/dev/null || echo unknown)
    [ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && return 0
    mkdir -p "$ROOT/build/wine-env"
    (
        flock 9 || exit 1
        [ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && exit 0
        qm_wine_env
        export WINEPREFIX="$QM_TEMPLATE_PREFIX"
        if [ -f "$stamp" ]; then
            "$WINE_LOADER" wineboot -u >/dev/null 2>&1 || true
            "$WINESERVER_BIN" -w
        fi
        qm_prepare_prefix
        echo "$version" >"$stamp"
    ) 9>"$ROOT/build/wine-env/template.lock"
}

# Copies a prefix for one test entry. The system folders, large and only
# read by Wine, are hard links; the registry and every folder a program may
# write are real copies. The server's folder name ("wineserver") stays behind.
qm_copy_prefix()
{
    local src=$1 dst=$2 item name
    mkdir -p "$dst/drive_c/windows" || return 1
    for item in "$src"/* "$src"/.update-timestamp; do
        name=${item##*/}
        case "$name" in
            drive_c | wineserver | .qm-template) ;;
            *) cp -a "$item" "$dst/" || return 1 ;;
        esac
    done
    for item in "$src"/drive_c/*; do
        [ "${item##*/}" = windows ] || cp -a "$item" "$dst/drive_c/" || return 1
    done
    for item in "$src"/drive_c/windows/*; do
        case "${item##*/}" in
            system32 | syswow64 | winsxs) cp -al "$item" "$dst/drive_c/windows/" || return 1 ;;
            *) cp -a "$item" "$dst/drive_c/windows/" || return 1 ;;
        esac
    done
}

# Starts an X display of its own on the first free number (Xvfb picks it
# and says when it is ready); sets DISPLAY and QM_XVFB_PID, and writes the
# server's process id into the file given, for a later clean-up.
qm_start_own_xvfb()
{
    local pidfile=$1 numfile="$1.display" n
    # Xvfb writes the number and a newline in one go once it takes clients.
    : >"$numfile"
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
    QM_XVFB_PID=$!
    echo "$QM_XVFB_PID" >"$pidfile"
    for _ in $(seq 1 200); do
        n=$(head -n1 "$numfile")
        if [ -n "$n" ]; then
            export DISPLAY=":$n"
            return 0
        fi
        kill -0 "$QM_XVFB_PID" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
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

# Our own code is compiled through ccache (installed by scripts/setup) with
# its cache outside the clone, shared by every clone on the machine: paths
# are taken relative to the clone, so another folder hits the same entries
# (their debug information then names the folder that filled the cache).
# A CCACHE_DIR set by the caller is kept; QM_CCACHE=0 builds without it.
qm_ccache_env()
{
    [ "${QM_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null 2>&1 || return 1
    export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmarsh-ccache}"
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
    export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
}

qm_configure_and_build()
{
    "$ROOT/scripts/setup" || return 1
    local launcher=()
    if qm_ccache_env; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    if [ ! -f "$BUILD_DIR/build.ninja" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
            "${launcher[@]}" >/dev/null
    fi
    cmake --build "$BUILD_DIR" -- -j"$(nproc)"
}

# The printing tests print to a PDF queue of the system's spooler, so that
# Wine lists a real printer and printed pages arrive as PDF files. Starts the
# spooler when it is not running and adds the queue QM_PRINT_QUEUE when it
# is missing (both need root, or sudo without a password). When that can't be
# done, QM_PRINT_SKIP says why and the printing tests skip with it. The PDF
# printer writes to PDF/ in the submitting user's home from the password
# database (not $HOME): QM_PRINT_PDF_DIR.
qm_prepare_printer()
{
    export QM_PRINT_QUEUE="${QM_PRINT_QUEUE:-QM_PDF}"
    local home root=()
    home=$(getent passwd "$(id -un)" | cut -d: -f6)
    export QM_PRINT_PDF_DIR="$home/PDF"
    unset QM_PRINT_SKIP
    if ! command -v lpstat >/dev/null 2>&1 || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
        export QM_PRINT_SKIP="the print spooler or its PDF printer is not installed (scripts/setup installs them)"
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        if sudo -n true 2>/dev/null; then
            root=(sudo -n)
        fi
    fi
    if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
        if [ "$(id -u)" -ne 0 ] && [ ${#root[@]} -eq 0 ]; then
            export QM_PRINT_SKIP="the print spooler is not running and starting it needs root"
            return 0
        fi
        "${root[@]}" cupsd >/dev/null 2>&1
        local i
        for i in $(seq 1 50); do
            lpstat -r 2>/dev/null | grep -q 'is running' && break
            sleep 0.1
        done
        if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
            export QM_PRINT_SKIP="the print spooler did not start"
            return 0
        fi
    fi
    if ! lpstat -p "$QM_PRINT_QUEUE" >/dev/null 2>&1; then
        if [ "$(id -u)" -ne 0 ] && [ ${#root[@]} -eq 0 ]; then
            export QM_PRINT_SKIP="no queue $QM_PRINT_QUEUE and adding one needs root"
            return 0
        fi
        if ! "${root[@]}" lpadmin -p "$QM_PRINT_QUEUE" -E -v cups-pdf:/ \
            -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >/dev/null 2>&1; then
            export QM_PRINT_SKIP="the PDF queue $QM_PRINT_QUEUE could not be added"
            return 0
        fi
    fi
}
