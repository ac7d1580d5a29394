#!/usr/bin/env bash
# The terminal presenter in tmux: code page 437 glyphs and PC colours reach
# the pane, keys and mouse reports are decoded, and 'q' gives the terminal
# back as it was found.
source "$(dirname "$0")/lib.sh"
DEMO="$BUILD/tests/platform/screen_demo"
# next_pane CMD...: the pane so far goes, a fresh one runs CMD (the server
# stays up: a restarted one can race with the old one's exit).
next_pane() {
  t rename-session -t e2e old
  start_pane "$@"
  t kill-session -t old
}
start_pane "LANG=C.UTF-8 $DEMO"
wait_for "Press keys; q ends"

screen=$(screen_text)
for want in "╔═ Glyphs ═" "╗" "║ ░░▒▒▓▓██ ↑↓→←" "╚════" "colours 16 unicode 1"; do
  grep -qF -- "$want" <<<"$screen" || { echo "missing glyphs: $want" >&2; echo "$screen" >&2; exit 1; }
done

# Colours: PC red (4) on PC blue (1) is terminal red 31 on blue 44; bright
# yellow (14) is 93; the blink bit blinks.
colours=$(t capture-pane -p -e -t e2e)
for want in $'\e[31m\e[44mRed on blue' $'\e[93mBright yellow' $'\e[5m'; do
  grep -qF -- "$want" <<<"$colours" || { echo "missing colour: $(printf %q "$want")" >&2; exit 1; }
done

# Keys: F1, Alt-x (ESC prefix), Ctrl-Up, the Ctrl stand-in then a letter.
keys F1;        wait_for "key 00/3B shift 00"
keys M-x;       wait_for "key 00/2D shift 08"
keys C-Up;      wait_for "key 00/8D shift 04"
keys 'C-]';     wait_for "shift state 04"
keys a;         wait_for "key 01/1E shift 04"
wait_for "shift state 00"

# Mouse: SGR press, drag, release.
keys -l $'\e[<0;10;5M';  wait_for "mouse 10,5 buttons 1"
keys -l $'\e[<32;14;7M'; wait_for "mouse 14,7 buttons 1"
keys -l $'\e[<0;14;7m';  wait_for "mouse 14,7 buttons 0"

keys q
wait_for "screen_demo: done"
flags=$(t display -p -t e2e '#{alternate_on} #{mouse_button_flag} #{mouse_sgr_flag} #{cursor_flag} #{keypad_flag}')
if [[ $flags != "0 0 0 1 0" ]]; then
  echo "terminal not restored (alternate, mouse button, mouse sgr, cursor, keypad): $flags" >&2
  exit 1
fi

# A shell in between: the terminal as found while it runs, the screen back after.
next_pane "LANG=C.UTF-8 $DEMO; echo rc=\$?; stty -a | grep -o -- ' -\?icanon'"
wait_for "Press keys; q ends"
keys s
wait_for "in the shell"
[[ $(t display -p -t e2e '#{alternate_on}') == 0 ]] || { echo "shell ran on the program's screen" >&2; exit 1; }
wait_for "back from the shell (0)"
wait_for "║ ░░▒▒▓▓██ ↑↓→←"

# A fatal signal restores the terminal and the program still dies of it.
demo_pid=$(pgrep -P "$(t display -p -t e2e '#{pane_pid}')" | head -1)
kill -TERM "$demo_pid"
wait_for "rc=143"
wait_for " icanon"
flags=$(t display -p -t e2e '#{alternate_on} #{mouse_button_flag} #{mouse_sgr_flag} #{cursor_flag} #{keypad_flag}')
[[ $flags == "0 0 0 1 0" ]] || { echo "terminal not restored after SIGTERM: $flags" >&2; exit 1; }

# Without a UTF-8 locale: the line-drawing set, never blanks.
next_pane "LANG=C LC_ALL=C $DEMO"
wait_for "unicode 0"
shades=$(screen_text | sed -n 4p | cut -c5-12)
[[ ${#shades} == 8 && $shades != *" "* ]] || { echo "shades blank without UTF-8: '$shades'" >&2; exit 1; }
keys q

# A terminal smaller than 80 x 25 is told so.
next_pane "$DEMO"
t resize-window -t e2e -x 60 -y 20
wait_for "This terminal has 60 x 20 cells; the screen needs 80 x 25"
keys q
