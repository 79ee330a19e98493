# Sourced by ./test, ./run and tools/cross-build-windows: makes sure the Debian packages of the build are installed.
# As root they are installed with apt-get; otherwise the exact command is printed and the script stops.

# parallel: GNU parallel, with which a test runs the shares of one job as the README's recipe does.
# python3-openpyxl, python3-xlrd: independent readers of stored workbooks, for tests and the fidelity benchmark.
# clang-format: ./test checks the layout of the C++ files (tools/format-check).
# nlohmann-json3-dev: reads and writes the JSON Lines run reports (also for the Windows cross build).
# python3-olefile: opens the VBA projects the fidelity benchmark compares (and its tests).
ZARODODI_PACKAGES=(g++ cmake make pkg-config libgtest-dev libgmock-dev libreoffice-calc-nogui libreoffice-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev zlib1g-dev nlohmann-json3-dev clang-format parallel python3-openpyxl
    python3-xlrd python3-olefile)

# The packages of tools/fuzz: clang with libFuzzer and the sanitizers' runtimes.
ZARODODI_FUZZ_PACKAGES=(clang libclang-rt-dev cmake make zlib1g-dev)

# A package counts as present when it, or the full office package it stands for, is installed.
zarododi_installed()
{
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' && return 0
    done
    return 1
}

# The packages of the Windows cross build and of its tests under Wine: ./test and tools/cross-build-windows.
ZARODODI_WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix googletest wine64 nlohmann-json3-dev)

# Installs the missing ones of the packages named.
ensure_packages()
{
    local missing=() p
    for p in "$@"; do
        case "$p" in
            libreoffice-calc-nogui) zarododi_installed libreoffice-calc-nogui libreoffice-calc || missing+=("$p") ;;
            *) zarododi_installed "$p" || missing+=("$p") ;;
        esac
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

ensure_dependencies()
{
    ensure_packages "${ZARODODI_PACKAGES[@]}"
}

ensure_windows_dependencies()
{
    ensure_packages "${ZARODODI_WINDOWS_PACKAGES[@]}"
}
