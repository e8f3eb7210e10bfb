# The packages under Wine, sourced by tools/windows/test (which sets WINEPREFIX, DISPLAY and the rest):
# the zip unpacked into a fresh folder starts, shows the terms window and after acceptance the main menu; the
# installer installs, upgrades over itself and uninstalls, keeping the records.

version="$(sed -n 's/^project(XeLorvan VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")"
shots="$out/screenshots"

fail() {
  printf 'FAIL: %s\n' "$*"
  return 1
}

# The visible top-level X windows of Wine with the given size, one id a line.
windows_of_size() {
  local id geometry
  for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    geometry="$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')"
    [ "$geometry" = "$1" ] && echo "$id"
  done
  return 0
}

wait_for_window() {
  local size="$1" id
  for _ in $(seq 120); do
    id="$(windows_of_size "$size" | head -1)"
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.5
  done
  return 1
}

wait_for_file() {
  for _ in $(seq 60); do
    [ -e "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

# Twips to pixels at 96 dots per inch, as the program lays its windows out.
px() { echo $(($1 / 15)); }

# From the main menu (window id $1) into the entry window, where one record is entered and saved: category
# 餐費, content "lunch", amount 120. The splash of the update check covers the menu's buttons for up to 10 s.
save_a_record() {
  local menu="$1" entry
  sleep 12
  xdotool mousemove --window "$menu" $(px $((360 + 1087))) $(px $((720 + 607))) mousedown 1 sleep 0.3 mouseup 1
  entry="$(wait_for_window "$(px 11670)x$(px 8520)")" || { fail "the menu's first button opened no entry window"; return 1; }
  sleep 3
  # The first category of the list, the content box, the amount box, then the save button.
  xdotool mousemove --window "$entry" $(px $((120 + 1155 + 300))) $(px $((1800 + 720 + 150))) click 1 sleep 1
  xdotool mousemove --window "$entry" $(px $((240 + 1387))) $(px $((5040 + 230 + 157))) click 1 sleep 0.5
  xdotool type --delay 50 lunch
  xdotool mousemove --window "$entry" $(px $((240 + 1387))) $(px $((5760 + 240 + 172))) click 1 sleep 0.5
  xdotool type --delay 50 120
  sleep 0.5
  xdotool mousemove --window "$entry" $(px $((120 + 727))) $(px $((7320 + 427))) click 1 sleep 2
}

zip_test() {
  local dir folder program terms menu
  dir="$(mktemp -d)"
  cleanups+=("rm -rf '$dir'")
  unzip -q "$out/XeLorvan-$version-win64.zip" -d "$dir"
  folder="$dir/Xe Lorvan"
  [ -f "$folder/XeLorvan.exe" ] || { fail "the zip holds no Xe Lorvan/XeLorvan.exe"; return 1; }
  # Only what the zip holds: none of the build machine's library folders.
  printf '"%s"\r\n' 餐費 交通 | iconv -f UTF-8 -t BIG5 >"$folder/開支種類.txt"
  (cd "$folder" && exec env -u WINEPATH wine XeLorvan.exe >/dev/null 2>&1) &
  program=$!
  cleanups+=("kill $program 2>/dev/null")

  # The terms window: 9270 × 7935 twips.
  terms="$(wait_for_window "$(px 9270)x$(px 7935)")" || { fail "the zip's program showed no terms window"; return 1; }
  sleep 1
  import -window root "$shots/zip-terms.png"
  # "同意以上要求", then "確定".
  xdotool mousemove --window "$terms" $(px $((360 + 300))) $(px $((7440 + 127))) click 1
  sleep 0.5
  xdotool mousemove --window "$terms" $(px $((7920 + 607))) $(px $((7440 + 187))) click 1
  wait_for_file "$folder/已經同意使用條約" || { fail "accepting the terms left no marker in the program folder"; return 1; }
  # The thanks that follow the acceptance, answered with Enter; then the main menu: 6000 × 2250 twips.
  local box="" id
  for _ in $(seq 60); do
    menu="$(windows_of_size "$(px 6000)x$(px 2250)" | head -1)"
    [ -n "$menu" ] && break
    for id in $(xdotool search --onlyvisible --name '^Xe Lorvan$' 2>/dev/null); do
      [ "$id" = "$terms" ] && continue
      if [ -z "$box" ]; then
        box="$id"
        import -window root "$shots/zip-thanks.png"
      fi
      xdotool key --window "$id" Return
    done
    sleep 0.5
  done
  [ -n "$box" ] || { fail "no message after accepting the terms"; return 1; }
  [ -n "$menu" ] || { fail "no main menu after accepting the terms"; return 1; }
  for _ in $(seq 60); do
    xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$terms" || break
    sleep 0.5
  done
  ! xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -qx "$terms" ||
    { fail "the terms window stayed after its acceptance"; return 1; }
  sleep 1
  import -window root "$shots/zip-main-menu.png"
  [ -d "$folder/設定" ] || { fail "the program made no settings folder beside itself"; return 1; }
  say "zip: starts from a fresh folder, terms window, main menu"

  save_a_record "$menu" || return 1
  import -window root "$shots/zip-entry-saved.png"
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null || true
  local month
  month="$(ls "$folder"/*月份支出記錄.txt 2>/dev/null | head -1)"
  [ -n "$month" ] || { fail "the entry window saved no record"; return 1; }
  linux_same_record "$month"
}

# The same record entered into the Linux program (from ./test's build) must give the same bytes.
linux_same_record() {
  local windows_month="$1" program="" dir home pid menu
  for program in "$repo/build/test/src/app/XeLorvan" "$repo/build/release/src/app/XeLorvan" ""; do
    [ -z "$program" ] || [ -x "$program" ] && break
  done
  if [ -z "$program" ]; then
    say "zip: a record saved from the entry window (no Linux build to compare its bytes with: run ./test first)"
    return 0
  fi
  dir="$(mktemp -d)"
  home="$(mktemp -d)"
  cleanups+=("rm -rf '$dir' '$home'")
  # The program keeps its records beside itself: a copy of it in a fresh folder, the terms accepted there.
  cp "$program" "$dir/XeLorvan"
  touch "$dir/已經同意使用條約"
  cp "$(dirname "$windows_month")/開支種類.txt" "$dir/"
  local windows_display="$DISPLAY"
  xvfb_display || { fail "no Xvfb display for the Linux program"; return 1; }
  DISPLAY="$xl_display" QT_QPA_PLATFORM=xcb HOME="$home" XDG_RUNTIME_DIR="$home" XDG_CACHE_HOME="$home/cache" \
    ASAN_OPTIONS=detect_leaks=0 "$dir/XeLorvan" >/dev/null 2>&1 &
  pid=$!
  export DISPLAY="$xl_display"
  menu="$(wait_for_window "$(px 6000)x$(px 2250)")" || { export DISPLAY="$windows_display"; kill $pid; fail "the Linux program showed no main menu"; return 1; }
  save_a_record "$menu"
  export DISPLAY="$windows_display"
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null || true
  local linux_month="$dir/$(basename "$windows_month")"
  [ -f "$linux_month" ] || { fail "the Linux program saved no record to compare with"; return 1; }
  cmp -s "$windows_month" "$linux_month" ||
    { fail "the record's bytes differ: Windows $(od -An -tx1 "$windows_month" | tr -d '\n'), Linux $(od -An -tx1 "$linux_month" | tr -d '\n')"; return 1; }
  say "zip: a record saved from the entry window, byte for byte as the Linux program saves it ($(wc -c <"$linux_month") bytes)"
}

installer_test() {
  local dir="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Xe Lorvan"
  local link="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Xe Lorvan.lnk"
  local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\XeLorvan'
  local setup="$out/XeLorvan-$version-setup.exe" records f
  rm -rf "$dir" "$link"

  wine "$setup" /S >/dev/null 2>&1 || { fail "the installer failed"; return 1; }
  [ -f "$dir/XeLorvan.exe" ] && [ -f "$dir/uninstall.exe" ] || { fail "the installer put no program into $dir"; return 1; }
  [ -f "$link" ] || { fail "the installer made no Start-menu entry"; return 1; }
  wine reg query "$key" /v InstallLocation >/dev/null 2>&1 || { fail "the installer registered no uninstaller"; return 1; }
  (cd "$out/Xe Lorvan" && find . -type f | sort) >"$dir.expected"
  (cd "$dir" && find . -type f ! -name uninstall.exe | sort) | cmp -s - "$dir.expected" ||
    { fail "the installed files differ from the program folder"; rm -f "$dir.expected"; return 1; }
  rm -f "$dir.expected"

  # The records the program keeps beside itself.
  records=("2026年12月份支出記錄.txt" "開支種類.txt" "設定/設定記錄.bat" "備份/2026年11月份支出記錄.txt" "已經同意使用條約")
  mkdir -p "$dir/設定" "$dir/備份"
  for f in "${records[@]}"; do printf '"%s"\r\n' "$f" >"$dir/$f"; done

  # An upgrade installs over the old version and keeps them.
  wine "$setup" /S >/dev/null 2>&1 || { fail "installing over the installed version failed"; return 1; }
  for f in "${records[@]}"; do
    [ "$(cat "$dir/$f" 2>/dev/null)" = "$(printf '"%s"\r' "$f")" ] || { fail "the upgrade changed or removed $f"; return 1; }
  done

  # The uninstaller copies itself away and ends at once: wait until it has removed itself.
  wine "$dir/uninstall.exe" /S >/dev/null 2>&1 || { fail "the uninstaller failed"; return 1; }
  for _ in $(seq 120); do
    [ -e "$dir/uninstall.exe" ] || break
    sleep 0.5
  done
  [ ! -e "$dir/uninstall.exe" ] && [ ! -e "$dir/XeLorvan.exe" ] || { fail "the uninstaller left the program"; return 1; }
  local left
  left="$(cd "$dir" && find . -type f | sort)"
  [ "$left" = "$(printf './%s\n' "${records[@]}" | sort)" ] ||
    { fail "after uninstalling the folder holds other files than the records: $left"; return 1; }
  for f in "${records[@]}"; do
    [ "$(cat "$dir/$f" 2>/dev/null)" = "$(printf '"%s"\r' "$f")" ] || { fail "the uninstaller changed or removed $f"; return 1; }
  done
  [ ! -e "$link" ] || { fail "the uninstaller left the Start-menu entry"; return 1; }
  ! wine reg query "$key" >/dev/null 2>&1 || { fail "the uninstaller left its registry entry"; return 1; }
  rm -rf "$dir"
  say "installer: installs, upgrades keeping the records, uninstalls leaving only them"
}

run_package_tests() {
  local failed=0
  mkdir -p "$shots"
  zip_test || failed=1
  installer_test || failed=1
  return $failed
}
