# hostwin's register windows in a real terminal on the built-in simulated
# board: the register form read at start, read again after a command that
# sets a register, and F3 opening the offset-register form.
source "$(dirname "$0")/lib.sh"
HOSTWIN="$BUILD/hostwin/hostwin"

start_pane "TERNA_ZIC=sim $HOSTWIN 300 0; echo AFTER-HOSTWIN rc=\$?"
wait_for " VEXILBUG: READY"
wait_for " REGISTERS "
wait_for "PC 00001000"
wait_for "SR 2700=TR:OFF_S_7_....."
wait_for "SFC 5=SD"
wait_for "SSP*"

# A register set in the terminal shows in the form after the command.
keys -l "rs d3 1234abcd"
keys Enter
wait_for "D3 1234ABCD"
keys -l "rs sr 0704"
keys Enter
wait_for "SR 0704=TR:OFF_._7_..Z.."
wait_for "USP*"

# F3: the offset registers, r7 the automatic one.
keys F3
wait_for " OFFSET REGISTERS "
wait_for "r0 00000000"
wait_for "authomatic reg 7"

keys F5
wait_for "AFTER-HOSTWIN rc=0"
echo "hostwin regs e2e: ok"
