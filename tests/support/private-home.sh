# Sourced by the scripts that start the tests' servers. use_private_home DIR makes DIR the
# home, configuration, data, cache and runtime folders, so that no setting, preset or keyring
# of the caller's shows through and nothing of the tests' is left in the caller's.
use_private_home() {
  export HOME="$1/home"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$1/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  install -d -m 700 "$XDG_RUNTIME_DIR"
}
