# The window library's input dispatch on a real terminal: a plain key, an
# F-key, an Alt key, a Ctrl key and an SGR mouse click, sent with
# send-keys, each reach the binding made for it.
source "$(dirname "$0")/lib.sh"
start_pane "$BUILD/tests/lib/wlib_keys_demo"
wait_for "ready"
keys -l "k"
wait_for "key k"
keys F2
wait_for "F2 binding"
keys M-x
wait_for "Alt-X binding"
keys C-b
wait_for "Ctrl-B binding"
# the stand-in for a held Alt, then x: the same Alt binding
keys 'C-\'
keys -l "x"
for i in $(seq 100); do [ "$(screen_text | grep -c 'Alt-X binding')" -ge 2 ] && break; sleep 0.05; done
[ "$(screen_text | grep -c 'Alt-X binding')" -ge 2 ]
# the F-key legend names the bindings
screen_text | tail -1 | grep -qF "Two"
# a left click inside the button's frame (cells 60-72, rows 5-7)
click 65 6
wait_for "button left at 65,6"
keys -l "q"
for i in $(seq 60); do screen_text | grep -qF "LOG" || break; sleep 0.05; done
! screen_text | grep -qF "LOG"
echo "wlib keys e2e: ok"
