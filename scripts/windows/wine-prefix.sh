#!/usr/bin/env bash
# wine-prefix.sh DIR: makes DIR a fresh 64-bit wine prefix for running the Windows build:
#   - no Mono or Gecko install prompts, no menu entries or file associations written into the
#     host's desktop (winemenubuilder off);
#   - the user's folders (Desktop, Documents, ...) real folders inside the prefix rather than
#     wine's links to the host's home, so nothing a program saves there leaves the prefix;
#   - the Chinese fonts Windows has (Microsoft YaHei, SimSun, ...) replaced by the host's
#     WenQuanYi Micro Hei (fonts-wqy-microhei), so Chinese texts show.
# DIR must not exist or be empty. No display is needed; windows are for the caller to run under
# Xvfb. WINEDEBUG is -all unless set.
set -euo pipefail
dir=${1:?usage: wine-prefix.sh DIR}
if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
  echo "wine-prefix: $dir is not empty" >&2
  exit 1
fi
mkdir -p "$dir"
export WINEPREFIX
WINEPREFIX=$(cd "$dir" && pwd)
export WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

wine64 wineboot --init >/dev/null 2>&1 || wine wineboot --init >/dev/null 2>&1
wineserver -w

users=$WINEPREFIX/drive_c/users/$(id -un)
if [ -d "$users" ]; then
  for link in "$users"/*; do
    if [ -L "$link" ]; then
      rm "$link"
      mkdir "$link"
    fi
  done
fi

font="WenQuanYi Micro Hei"
fc-list : family | grep -F "$font" >/dev/null || echo "wine-prefix: the font $font is missing (fonts-wqy-microhei): Chinese will not show" >&2
reg=$WINEPREFIX/vantrel-prefix.reg
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\r\n"winemenubuilder.exe"=""\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for family in "Microsoft YaHei" "Microsoft YaHei UI" "SimSun" "NSimSun" "SimHei" \
    "Microsoft JhengHei" "PMingLiU" "MingLiU" "MS Gothic" "MS UI Gothic" "Meiryo" "Malgun Gothic"; do
    printf '"%s"="%s"\r\n' "$family" "$font"
  done
  printf '\r\n'
} >"$reg"
wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1
wineserver -w
rm "$reg"
touch "$WINEPREFIX/.vantrel-prefix"  # made whole
echo "$WINEPREFIX"
