# The Wine environment of the Windows build's programs, sourced by tools/windows/test and tools/windows/screenshot
# (which set `cache`, `cleanups` and DISPLAY): the Wine prefix in the cache, made once, one Wine server for the run,
# and the folders of the libraries that the build tree's programs load.
export WINEPREFIX="$cache/wine"
export WINEDEBUG=-all
# No prompts for Wine's Mono and Gecko, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
# QtTest's messages go to the debugger's channel otherwise, and ctest shows only their first and last lines.
export WINEQT_FORCE_STDERR_LOGGING=1
exec 8>"$cache/wine.lock"
flock 8
if [ ! -f "$WINEPREFIX/.xl-ready" ]; then
  say "making the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.xl-ready"
fi
# One Wine server for the whole run rather than one per test program.
wineserver -p
cleanups+=("wineserver -k")

# The libraries of the tests: Qt, ICU and the compiler's runtime, through Wine's drive Z.
windows_path() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }
runtime="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
pthread="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")"
WINEPATH="$(windows_path "$cache/prefix/qt/bin");$(windows_path "$cache/prefix/icu/bin")"
WINEPATH+=";$(windows_path "$runtime");$(windows_path "$pthread")"
export WINEPATH

