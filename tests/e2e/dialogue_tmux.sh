#!/usr/bin/env bash
# The set-up dialogue typed as a sysop would, in a real terminal: tmux types the keys and reads the
# screen back. Each scenario checks the rows, the bells, NETLOG.CFG byte for byte, the exit status,
# that the last words stay on the screen after the program ends, and that the terminal modes are
# the same afterwards.
#
# Usage: dialogue_tmux.sh path/to/quillmere     (exit 77 when tmux is missing)
set -u

bin=${1:?usage: dialogue_tmux.sh path/to/quillmere}
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 77
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmere-dialogue-XXXXXX")
socket="quillmere-dialogue-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

scenario="start"
failures=0
fail() {
  echo "FAIL [$scenario]: $*"
  echo "--- screen:"
  tm capture-pane -p -t qm | sed 's/ *$//'
  echo "---"
  failures=$((failures + 1))
}

# What each scenario types is "./run NAME": the script keeps the paths of the program and of the
# BBS directories off the screen, so the typed line takes one row wherever the tree is built and
# whatever TMPDIR is, and no wrapped piece of it is taken for the dialogue's last row.
{
  echo '#!/usr/bin/env bash'
  printf 'cd %q/"$1" && stty -g > stty.before\n' "$work"
  printf '%q CONFIG\n' "$bin"
  echo 'echo "STATUS=$?"'
  echo 'stty -g > stty.after'
} > "$work/run"
chmod +x "$work/run"

# One plain shell in an 80 by 25 pane in $work, echo done by the terminal itself (no line editor),
# so a typed command shows up only when the program has given the terminal back as it found it.
tm new-session -d -s qm -x 80 -y 25 -c "$work" "env PS1='$ ' TERM=screen bash --norc --noprofile --noediting" || {
  echo "FAIL: tmux cannot start a session"
  exit 1
}
tm set-option -t qm status off >/dev/null
# Every byte the pane receives, to count the bells.
tm pipe-pane -t qm "cat >> '$work/raw'"

screen() { tm capture-pane -p -t qm | sed 's/ *$//'; }
row() { screen | sed -n "${1}p"; }
cursor() { tm display-message -p -t qm '#{cursor_y} #{cursor_x}' | awk '{ print $1 + 1, $2 + 1 }'; }
bells() { tail -c +"$((rawStart + 1))" "$work/raw" 2>/dev/null | tr -cd '\a' | wc -c | tr -d ' '; }
keys() { tm send-keys -t qm "$@"; }
typed() { tm send-keys -t qm -l "$1"; }

# Polls (every 20 ms, for at most 5 s) until the command succeeds.
until_true() {
  local tries=250
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.02
  done
}
rowIs() { [ "$(row "$1")" = "$2" ]; }
screenHas() { screen | grep -qxF -- "$1"; }
rawHas() { tail -c +"$((rawStart + 1))" "$work/raw" | grep -qaF -- "$1"; }

expectRow() {  # row text: waits for the row to read exactly text
  until_true rowIs "$1" "$2" || fail "row $1 is [$(row "$1")], expected [$2]"
}
expectCursor() {  # row column
  local at
  at=$(cursor)
  [ "$at" = "$1 $2" ] || fail "cursor at row/column $at, expected $1 $2"
}
expectBells() {
  until_true test "$(bells)" = "$1"
  [ "$(bells)" = "$1" ] || fail "$(bells) bells, expected $1"
}

question1="Please enter your local area code (ex: 303)"
question2="Please enter the lowest available WWIVNet Node Number in your area"
question3="Please enter the highest available WWIVNet Node Number in your area"
rangeMessage="The Highest Node Number must be higher than the Lowest Node number!!??"

# Starts "quillmere CONFIG" in a fresh BBS directory with an empty NETLOG and waits for the
# first question on row 3.
begin() {
  scenario=$1
  dir="$work/$1"
  mkdir -p "$dir/NETLOG"
  keys "clear" Enter
  until_true rowIs 1 '$' || fail "the shell did not clear the screen"
  rawStart=$(stat -c %s "$work/raw" 2>/dev/null || echo 0)
  typed "./run $1"
  keys Enter
  expectRow 3 "$question1"
  expectRow 4 ":"
  expectCursor 4 3
}

# Waits for the program to end with the status; the terminal modes must be as before.
finish() {
  if ! until_true rawHas "STATUS="; then
    # Later scenarios would type into the program that is still running.
    fail "the program did not end"
    exit 1
  fi
  until_true rawHas "STATUS=$1" || fail "exit status $(screen | grep -o 'STATUS=[0-9]*'), expected $1"
  until_true test -s "$dir/stty.after" || fail "the shell did not go on after the program"
  cmp -s "$dir/stty.before" "$dir/stty.after" || fail "terminal modes changed: $(cat "$dir/stty.before") -> $(cat "$dir/stty.after")"
}

expectConfig() {  # printf format of the expected bytes
  printf "$1" > "$dir/expected.cfg"
  cmp -s "$dir/expected.cfg" "$dir/NETLOG/NETLOG.CFG" ||
    fail "NETLOG.CFG is [$(od -An -c "$dir/NETLOG/NETLOG.CFG" 2>/dev/null | tr -s ' ')], expected [$(od -An -c "$dir/expected.cfg" | tr -s ' ')]"
}

# The lines the dialogue showed last, still on the screen after the program ended, right above
# the status line.
expectLeftOnScreen() {
  local want="$1" last
  last=$(screen | grep -B1 -m1 '^STATUS=' | head -1)
  [ "$last" = "$want" ] || fail "last dialogue line on the screen is [$last], expected [$want]"
}

# --- A completed set-up.
begin completed
typed 303
expectRow 4 ": 303"
expectCursor 4 6
keys Enter
expectRow 6 "$question2"
expectCursor 7 3
typed 3000
keys Enter
expectRow 9 "$question3"
typed 3001
expectRow 10 ": 3001"
keys Enter
finish 0
expectConfig '303\r\n3000\r\n3001\r\n'
expectBells 0
for line in "$question1" ": 303" "$question2" ": 3000" "$question3"; do
  screenHas "$line" || fail "[$line] is gone from the screen after the program ended"
done
expectLeftOnScreen ": 3001"

# --- Esc in the second field, after two digits: the message follows them, no file is written.
begin esc_second_field
typed 303
keys Enter
typed 30
expectRow 7 ": 30"
expectCursor 7 5
# A lone Esc must not wait long to be told from the start of a key's escape sequence.
escSent=$(date +%s%N)
keys Escape
until_true rawHas "Program ABORTED!!" || fail "no message after Esc"
escMs=$((($(date +%s%N) - escSent) / 1000000))
[ "$escMs" -lt 700 ] || fail "Esc took $escMs ms to be taken"
finish 1
[ ! -e "$dir/NETLOG/NETLOG.CFG" ] || fail "NETLOG.CFG was written after Esc"
expectLeftOnScreen ": 30Program ABORTED!!"

# --- Esc leaves a NETLOG.CFG that was already there as it was.
begin esc_keeps_file
printf '212\r\n100\r\n200\r\n' > "$dir/NETLOG/NETLOG.CFG"
typed 3
keys Escape
finish 1
expectConfig '212\r\n100\r\n200\r\n'
expectLeftOnScreen ": 3Program ABORTED!!"

# --- Equal node numbers: three bells, the message on row 12, then everything again. A key
# pressed while the message shows only cuts the pause short.
begin equal_range
typed 303
keys Enter
typed 3000
keys Enter
typed 3000
keys Enter
expectRow 12 "$rangeMessage"
expectBells 3
keys x
expectRow 12 ""
expectRow 3 "$question1"
expectRow 4 ":"
expectRow 7 ""
expectCursor 4 3
typed 303
keys Enter
typed 3000
keys Enter
typed 3001
keys Enter
finish 0
expectConfig '303\r\n3000\r\n3001\r\n'
expectBells 3

# --- Backspace (the terminal's Backspace key, and Ctrl+H) blanks the removed digits.
begin backspace
typed 303
expectRow 4 ": 303"
keys BSpace BSpace
expectRow 4 ": 3"
expectCursor 4 4
typed 12
expectRow 4 ": 312"
keys Enter
typed 3009
keys BSpace
expectRow 7 ": 300"
typed 0
keys Enter
typed 3002
keys C-h
expectRow 10 ": 300"
typed 1
keys Enter
finish 0
expectConfig '312\r\n3000\r\n3001\r\n'
expectBells 0

# --- A fourth digit in the area code, a fifth in a node field: a bell each, not taken.
begin extra_digit
typed 3034
expectRow 4 ": 303"
expectBells 1
expectCursor 4 6
keys Enter
typed 30005
expectRow 7 ": 3000"
expectBells 2
keys Enter
typed 3001
keys Enter
finish 0
expectConfig '303\r\n3000\r\n3001\r\n'

# --- Arrow, function and editing keys: a bell each, nothing typed, nothing aborted.
begin arrow_keys
typed 30
expectRow 4 ": 30"
keys Up
expectBells 1
keys Left Down Right F1 F12 Home End PageUp PageDown IC DC M-x
expectBells 13
expectRow 4 ": 30"
expectCursor 4 5
typed 3
keys Enter
typed 3000
keys Enter
typed 3001
keys Enter
finish 0
expectConfig '303\r\n3000\r\n3001\r\n'

# --- The shell still echoes what is typed and runs it.
scenario="terminal usable"
keys "clear" Enter
until_true rowIs 1 '$' || fail "the shell did not clear the screen"
typed "echo usable-\$((40 + 2))"
keys Enter
expectRow 1 '$ echo usable-$((40 + 2))'
expectRow 2 "usable-42"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all dialogue scenarios passed"
