#!/usr/bin/env bash
# Installs the Debian packages that are missing for one purpose:
#   deps.sh run     build and start the program
#   deps.sh test    build and run the tests
#   deps.sh package build the Debian package (scripts/package.sh)
#   deps.sh shots   take the screenshots
#   deps.sh bench   run the benchmarks
#   deps.sh fuzz    build and run the libFuzzer targets (clang, core only)
set -euo pipefail
run_pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev libcurl4-openssl-dev nlohmann-json3-dev)
# dpkg-shlibdeps (dpkg-dev) and file find the package's dependencies.
package_pkgs=("${run_pkgs[@]}" dpkg-dev file)
# The test command also checks the package as a packager does.
test_pkgs=("${package_pkgs[@]}" desktop-file-utils appstream lintian man-db zsh aria2 wget libgtest-dev libgmock-dev libcpp-httplib-dev libssl-dev openssl clang-format clang-tidy dbus-daemon xvfb xauth chromium firefox-esr nodejs npm)
shots_pkgs=("${run_pkgs[@]}" xvfb xauth openbox trayer python3 aria2 wget dbus-daemon dunst)
bench_pkgs=("${test_pkgs[@]}" libbenchmark-dev lynx wget curl nginx-light aria2 wget2 python3 time)
fuzz_pkgs=(cmake ninja-build pkg-config libcurl4-openssl-dev clang libclang-rt-14-dev)
case "${1:-run}" in
    run) want=("${run_pkgs[@]}") ;;
    test) want=("${test_pkgs[@]}") ;;
    package) want=("${package_pkgs[@]}") ;;
    shots) want=("${shots_pkgs[@]}") ;;
    bench) want=("${bench_pkgs[@]}") ;;
    fuzz) want=("${fuzz_pkgs[@]}") ;;
    *) echo "usage: $0 run|test|package|shots|bench|fuzz" >&2; exit 2 ;;
esac
missing=()
for p in "${want[@]}"; do
    # Some nodejs packages carry npm themselves; Debian's npm would pull its
    # own nodejs over theirs.
    [ "$p" = npm ] && command -v npm >/dev/null && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
