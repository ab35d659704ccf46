#!/bin/bash
# NO_COLOR: the screens in reverse video and bold alone, no colour at all;
# without it, or with it empty, the same screen has its colours.
. "$(dirname "$0")/tmux_lib.sh" "$1"

# SGR parameters 30-38, 40-48, 90-97 and 100-107 set colours (39 and 49
# are the terminal's own).
colour='\[([0-9]+;)*(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;[0-9]+)*m'
reverse='\[([0-9]+;)*7(;[0-9]+)*m'

# The main menu with its attributes, into $menu (no subshell: the server
# of the run must stay the current one).
main_menu_attributes() {
    start_casepad TERM=tmux-256color "$@"
    wait_until 5 title_shown || fail "no title screen"
    tm send-keys -t "$PANE" Enter
    wait_until 5 shows "PRINT CASEPAD" || fail "no main menu"
    menu=$(pane_with_attributes)
}

main_menu_attributes NO_COLOR=1
plain=$menu
[[ "$plain" =~ $colour ]] && fail "NO_COLOR set, yet colours: ${BASH_REMATCH[0]}"
[[ "$plain" =~ $reverse ]] || fail "NO_COLOR set: the reverse-video bars are gone"
tm send-keys -t "$PANE" Escape
expect_exit 0

# Unset, or set but empty (which counts as unset): colours.
for setting in "" "NO_COLOR="; do
    main_menu_attributes $setting
    coloured=$menu
    [[ "$coloured" =~ $colour ]] || fail "with '${setting:-no NO_COLOR}' the main menu has no colours"
    tm send-keys -t "$PANE" Escape
    expect_exit 0
done
echo "PASS: NO_COLOR draws without colours, reverse video kept"
