# The window library on a real terminal: a window, a message popup and an
# error popup appear with their frame glyphs and colours, take their answers,
# and the terminal is given back at the end.
source "$(dirname "$0")/lib.sh"
demo="$BUILD/tests/lib/wlib_popup_demo"
[ -x "$demo" ] || { echo "missing $demo" >&2; exit 1; }

row_with() { colours | grep -F -- "$1" | head -1; }

start_pane "$demo"
wait_for "Hit any key"
screen_text | grep -qF "▒▒▒▒┌──────────────DEMO WINDOW──────────────┐▒" || fail "inactive window frame with centred title"
screen_text | grep -qF "╔══════════════════════════════╗" || fail "popup's double frame"
screen_text | grep -qF "║Hello from the window library ║" || fail "popup text"
screen_text | grep -qF "╚═Hit any key══════════════════╝" || fail "popup's bottom row"
# Frame white on grey, text black on grey, shadow dark grey on black,
# background blue on grey.
hello=$(row_with "Hello from")
[[ $hello == *$'\e[97m║\e[30mHello from the window library'* ]] || fail "popup colours: $hello"
[[ $hello == *$'\e[90m\e[40m▒▒'* ]] || fail "popup shadow: $hello"
[[ $(row_with "DEMO WINDOW") == *$'\e[37m\e[44m┌'* ]] || fail "inactive frame colour"
[[ $(colours | head -1) == *$'\e[34m\e[47m▒'* ]] || fail "background colours"

keys y
wait_for "ERROR"
err=$(row_with "An error popup")
[[ $err == *$'\e[97m\e[41m║An error popup║\e[90m\e[40m'* ]] || fail "error popup white on red: $err"
screen_text | grep -qF "╔════ERROR═════╗" || fail "error popup title"
screen_text | grep -qF "answer 1" || fail "yes answer"

keys n
wait_for "press q to end"
screen_text | grep -qF "ERROR" && fail "error popup still shown"
keys q
for ((i = 0; i < 100; i++)); do
  screen_text | grep -qF "▒" || break
  sleep 0.05
done
screen_text | grep -qF "▒" && fail "screen not given back"
echo "ok"
