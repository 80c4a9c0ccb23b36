# Shared by the Wine tests (sourced): a private Wine prefix per run, copied
# from a prepared one; an X server when a window is needed; Wine run as an
# ordinary user, since as root Wine would write read-only files all the same.
# The programs are 32-bit: a 32-bit prefix, run by 32-bit Wine.
WINE=/usr/lib/wine/wine
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all

if [ "$(id -u)" -eq 0 ]; then
  WINE_UID=65534
  WINE_GID=65534
else
  WINE_UID=$(id -u)
  WINE_GID=$(id -g)
fi
WINE_DISPLAY=""
WINE_EXTRA_ENV=()  # more NAME=value for the programs that Wine runs
WINE_HIDDEN=()     # folders that the Wine user's commands see empty (wine_hide)
WINE_CHECKOUT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)

# Runs a command as the Wine user with a clean environment.
as_wine_user() {
  local envs=(PATH=/usr/bin:/bin HOME="$WINE_HOME" LANG=C.UTF-8 WINEPREFIX="$WINEPREFIX" WINEARCH=win32 WINEDEBUG=-all
    WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY="$WINE_DISPLAY" "${WINE_EXTRA_ENV[@]}")
  if [ "$(id -u)" -ne 0 ]; then
    env -i "${envs[@]}" "$@"
  elif [ ${#WINE_HIDDEN[@]} -eq 0 ]; then
    setpriv --reuid="$WINE_UID" --regid="$WINE_GID" --clear-groups env -i "${envs[@]}" "$@"
  else
    # A mount namespace of the command's own, an empty folder of root's over each hidden one.
    # shellcheck disable=SC2016
    unshare --mount -- bash -c 'for ((n = $1; n > 0; n--)); do
        mount -t tmpfs -o size=4k,mode=0700 star-cz-hidden "$2" || exit 125; shift; done; exec "${@:2}"' \
      hide "${#WINE_HIDDEN[@]}" "${WINE_HIDDEN[@]}" \
      setpriv --reuid="$WINE_UID" --regid="$WINE_GID" --clear-groups env -i "${envs[@]}" "$@"
  fi
}

# wine_hide FOLDER...: the Wine user's commands see each folder empty and
# closed, as where the checkout lies in a folder that user cannot enter (root's
# home): a test that reaches into the checkout or the build fails everywhere,
# not only there. As root, where mount namespaces are allowed; never a folder
# that holds $WORK.
wine_hide() {
  [ "$(id -u)" -eq 0 ] && unshare --mount -- mount -t tmpfs -o size=4k star-cz-hidden "$WORK" 2>/dev/null || return 0
  local folder work kept=() i j
  work=$(cd "$WORK" && pwd -P)
  for folder in "$@"; do
    folder=$(cd "$folder" 2>/dev/null && pwd -P) || continue
    [[ $work/ == "$folder"/* ]] || WINE_HIDDEN+=("$folder")
  done
  # Each once and only the outermost: a folder inside a hidden one is hidden
  # with it, and its own mount would find no path to mount on.
  for i in "${!WINE_HIDDEN[@]}"; do
    for j in "${!WINE_HIDDEN[@]}"; do
      [[ ${WINE_HIDDEN[i]} == "${WINE_HIDDEN[j]}"/* ]] && continue 2
      [ "$j" -lt "$i" ] && [ "${WINE_HIDDEN[i]}" = "${WINE_HIDDEN[j]}" ] && continue 2
    done
    kept+=("${WINE_HIDDEN[i]}")
  done
  WINE_HIDDEN=("${kept[@]}")
}

wine_run() { as_wine_user "$WINE" "$@"; }

# The Windows form of a Linux path (drive Z: is the root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Makes a fresh prefix in $1 (Wine's first start takes a few seconds).
wine_make_template() {
  WINEPREFIX=$1
  WINE_HOME=$(dirname "$1")
  mkdir -p "$WINE_HOME"
  chown "$WINE_UID:$WINE_GID" "$WINE_HOME"
  wine_run wineboot -i >/dev/null 2>&1
  # Message boxes and windows framed by Wine itself, with no window manager.
  wine_run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  as_wine_user "$WINESERVER" -w
}

# Starts a test run: $WORK (owned by the Wine user) with its own prefix, and
# the current folder. $1 names the run; the prepared prefix's path is in
# $STARCZ_WINE_TEMPLATE_FILE. The Wine user may be unable to enter the
# checkout (a home folder or a mktemp -d folder, mode 0700): what it runs or
# reads is copied into $WORK with wine_copy, and it never starts there.
wine_begin() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/star-cz-wine-$1-XXXXXX")
  chmod 755 "$WORK"
  WINE_HOME=$WORK/home
  WINEPREFIX=$WORK/prefix
  mkdir -p "$WINE_HOME"
  local template
  template=$(cat "${STARCZ_WINE_TEMPLATE_FILE:-/nonexistent}" 2>/dev/null || true)
  # Without a prepared prefix Wine makes one itself, only slower.
  if [ -d "$template" ]; then cp -a "$template" "$WINEPREFIX"; fi
  chown -R "$WINE_UID:$WINE_GID" "$WORK"
  trap wine_end EXIT
  CALLER_DIR=$PWD
  cd "$WORK"
  wine_hide "$WINE_CHECKOUT"
  # One server for the whole run, not one per program: starts stay fast.
  as_wine_user "$WINESERVER" -p >/dev/null 2>&1 || true
}

# wine_copy SOURCE... FOLDER: copies into a folder of $WORK (made if need
# be) as this user, who can read the sources, for the Wine user. A relative
# SOURCE is taken from the folder the test started in.
wine_copy() {
  local to=${*: -1} source
  mkdir -p "$to"
  for source in "${@:1:$#-1}"; do
    [[ $source == /* ]] || source=$CALLER_DIR/$source
    cp -- "$source" "$to/" || return 1
  done
  chown -R "$WINE_UID:$WINE_GID" "$to"
}

XVFB_PID=""
# An X server on a free display for this run.
start_xvfb() {
  local fifo=$WORK/displayfd
  mkfifo "$fifo"
  # -noreset as in scripts/with-xvfb: no reset between short clients.
  Xvfb -displayfd 3 -ac -nolisten tcp -noreset -screen 0 1024x768x24 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo"
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; return 1; }
  WINE_DISPLAY=:$number
}

# Stops what the run started; the folder stays when the test failed.
wine_end() {
  local status=$?
  as_wine_user "$WINESERVER" -k >/dev/null 2>&1 || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  if [ "$status" -eq 0 ]; then
    rm -rf "$WORK"
  else
    echo "left for a look: $WORK" >&2
  fi
  exit "$status"
}

FAILURES=0
PASSES=0
check() {  # check NAME COMMAND...: one named expectation
  local name=$1
  shift
  if "$@"; then
    PASSES=$((PASSES + 1))
  else
    FAILURES=$((FAILURES + 1))
    echo "FAILED: $name" >&2
  fi
}

finish() {
  echo "$PASSES passed, $FAILURES failed"
  [ "$FAILURES" -eq 0 ]
}
