# The Wine environment of the Windows build's programs, sourced by tools/windows/test and tools/windows/screenshot
# (which set `cache`, `here` and `cleanups`): Wine prefixes in the cache, made once, each with a Wine server of its
# own on an Xvfb display of its own, and the folders of the libraries that the build tree's programs load.
export WINEDEBUG=-all
# No prompts for Wine's Mono and Gecko, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
# QtTest's messages go to the debugger's channel otherwise, and ctest shows only their first and last lines.
export WINEQT_FORCE_STDERR_LOGGING=1
unset WINEPREFIX WINEPATH

# The libraries of the build tree's programs: Qt, ICU and the compiler's runtime, through Wine's drive Z. The
# programs of the packages run without them.
windows_path() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }
xl_winepath="$(windows_path "$cache/prefix/qt/bin");$(windows_path "$cache/prefix/icu/bin")"
xl_winepath+=";$(windows_path "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")")"
xl_winepath+=";$(windows_path "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")"

# A Wine prefix in the cache: the first one made with wineboot, the others copied from it. Prints its folder.
wine_prefix() {
  local dir="$cache/$1" base="$cache/wine"
  (
    exec 8>"$cache/wine.lock"
    flock 8
    if [ ! -f "$base/.xl-ready" ]; then
      printf '== making the Wine prefix %s\n' "$base" >&2
      rm -rf "$base"
      WINEPREFIX="$base" wineboot -i >/dev/null 2>&1
      WINEPREFIX="$base" wineserver -w
      touch "$base/.xl-ready"
    fi
    if [ ! -f "$dir/.xl-ready" ]; then
      # Wine's libraries take 630 MB of a prefix and are never changed: the copies share them through hard links.
      # Everything else (registry, ini files, the users' folders) is each copy's own.
      rm -rf "$dir" "$dir.part"
      cp -al "$base" "$dir.part"
      find "$dir.part" -type f ! -regex '.*\.\(dll\|exe\|drv\|sys\|ocx\|cpl\|acm\|ax\|msstyles\|tlb\|nls\|vxd\|ds\|com\|ttf\|fon\)' \
        -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' _ {} +
      mv "$dir.part" "$dir"
    fi
  )
  echo "$dir"
}

# Starts an Xvfb display of its own and names it in xl_display.
xvfb_display() {
  local n
  for _ in $(seq 20); do
    n=$((100 + RANDOM % 800))
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    cleanups+=("kill $! 2>/dev/null")
    for _ in $(seq 50); do
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        xl_display=":$n"
        return 0
      fi
      sleep 0.1
    done
  done
  return 1
}

# One Wine server for the whole run of a prefix rather than one per program, and Wine's own services started here:
# the first program would start them otherwise, and they would keep its output open (ctest waits for that).
wine_start() {
  local prefix="$1" display="$2"
  # Without the run's lock (fd 9): a server left behind by a killed run must not keep the next one waiting.
  WINEPREFIX="$prefix" wineserver -p 9>&-
  cleanups+=("WINEPREFIX='$prefix' wineserver -k")
  DISPLAY="$display" WINEPREFIX="$prefix" wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&-
}
