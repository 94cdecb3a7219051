# Sourced by the tools that start copies of the program or its tests: gives
# the script, and everything it starts, a home and XDG directories of their
# own below DIR, so that no setting, history or cache of a trial lands in
# the account's real ones. DIR goes with the script's own clean-up.
#
#   . tools/own-home.sh; quorvel_own_home "$work/home"
quorvel_own_home() {
  local base=$1
  # Marks the home as one of its own for the test programs, which make
  # one themselves when started without it.
  export QUORVEL_OWN_HOME=$base
  export HOME=$base
  export XDG_CONFIG_HOME=$base/.config
  export XDG_DATA_HOME=$base/.local/share
  export XDG_CACHE_HOME=$base/.cache
  export XDG_STATE_HOME=$base/.local/state
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
}
