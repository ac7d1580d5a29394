# Menus and the pulldown bar on a real terminal: F10 opens the bar, Enter and
# the arrows choose, Right steps into the neighbouring menu, a click on the
# bar row highlights a title and a second click opens its menu, a click on an
# entry runs it, and a disabled entry cannot be chosen.
source "$(dirname "$0")/lib.sh"
demo="$BUILD/tests/lib/wlib_menus_demo"
[ -x "$demo" ] || { echo "missing $demo" >&2; exit 1; }

# wait_gone TEXT: until the pane no longer shows TEXT.
wait_gone() {
  local i
  for ((i = 0; i < 200; i++)); do
    screen_text | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  fail "still shown: $1"
}
highlighted() { colours | head -1 | grep -qF -- $'\e[97m\e[40m'"$1"; }
wait_highlighted() {
  local i
  for ((i = 0; i < 200; i++)); do
    highlighted "$1" && return 0
    sleep 0.05
  done
  fail "title not highlighted: $1"
}
wait_bar_closed() {
  local i
  for ((i = 0; i < 200; i++)); do
    colours | head -1 | grep -qF -- $'\e[97m\e[40m' || return 0
    sleep 0.05
  done
  fail "bar still open"
}

start_pane "$demo"
wait_for "F10 or a click on the bar"
[[ $(screen_text | head -1) == "FILE      EDIT      VIEW"* ]] || fail "bar on row 1"
screen_text | grep -qF "F10-MENU" || fail "F10 legend"

# F10: the bar opens on its default title; Enter opens the menu below it.
keys F10
wait_highlighted FILE
keys Enter
wait_for "┌─────FILE──────┐"
screen_text | sed -n 3p | grep -qF "│ Open          │" || fail "menu entries below the bar"
keys Down Enter
wait_for "chose FILE: Save"
wait_gone "┌─────FILE"
wait_bar_closed

# Right with a menu open steps through the bar into the neighbour's menu.
keys F10
wait_highlighted FILE
keys Enter
wait_for "┌─────FILE"
keys Right
wait_for "┌─────EDIT──────┐"
screen_text | grep -qF "┌─────FILE" && fail "FILE menu left open"
highlighted EDIT || fail "EDIT highlighted with its menu"
# Esc closes the menu only, a second Esc the bar.
keys Escape
wait_gone "┌─────EDIT"
highlighted EDIT || fail "bar closed with the menu"
keys Escape
wait_bar_closed

# A click on the bar opens it on the title under the pointer; a second
# click opens that title's menu, and a click on an entry runs it.
click 25 1
wait_highlighted VIEW
screen_text | grep -qF "┌─────VIEW" && fail "first click opens only the bar"
click 25 1
wait_for "┌─────VIEW──────┐"
click 15 1
wait_for "┌─────EDIT──────┐"
wait_gone "┌─────VIEW"
click 14 4
wait_for "chose EDIT: Copy"
wait_gone "┌─────EDIT"

# A disabled entry: its hot letter does nothing and the menu stays open.
keys F10
wait_highlighted EDIT
keys Enter
wait_for "┌─────EDIT"
keys p
sleep 0.3
screen_text | grep -qF "│ Paste         │" || fail "menu closed by the letter of a disabled entry"
screen_text | grep -qF "chose EDIT: Paste" && fail "disabled entry ran"
keys Escape
wait_gone "┌─────EDIT"
keys Escape
wait_bar_closed

keys q
for ((i = 0; i < 100; i++)); do
  screen_text | grep -qF "▒" || break
  sleep 0.05
done
screen_text | grep -qF "▒" && fail "screen not given back"
echo "ok"
