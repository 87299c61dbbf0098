# bash completion for installpane: subcommands, their options, the --ui values and paths.
# _installpane_paths COMPGEN_FLAG: the files (-f) or folders (-d) that start with $cur, shown and
# quoted as paths; only here, so that a word is never completed to a folder of the same name.
_installpane_paths() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "$1" -- "$cur")
}

_installpane() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null; then
    _init_completion || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  fi

  local subcommands="facts scan display-name run demo strings resolve place help"
  if ((cword == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$subcommands --help -h --version" -- "$cur")
    return
  fi

  local subcommand=${words[1]} i
  # After "--" every word is a path or a name.
  for ((i = 2; i < cword; i++)); do
    if [[ ${words[i]} == -- ]]; then
      _installpane_paths -f
      return
    fi
  done

  case $prev in
    --ui)
      mapfile -t COMPREPLY < <(compgen -W "terminal script gui" -- "$cur")
      return
      ;;
    --target | --search-root)
      _installpane_paths -d
      return
      ;;
    --bundle)
      _installpane_paths -d
      return
      ;;
    --log)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --depth | --into | --pane)
      return
      ;;
    --user)
      mapfile -t COMPREPLY < <(compgen -u -- "$cur")
      return
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "json path" -- "$cur")
      return
      ;;
  esac

  local options=""
  case $subcommand in
    help)
      ((cword == 2)) && mapfile -t COMPREPLY < <(compgen -W "$subcommands" -- "$cur")
      return
      ;;
    facts | display-name) options="--help --" ;;
    scan) options="--depth --help --" ;;
    run) options="--target --search-root --bundle --pane --ui --log --help" ;;
    demo) options="--keep --bundle --ui --log --help" ;;
    strings) options="--bundle --pane --help" ;;
    resolve) options="--target --user --format --pane --help" ;;
    place) options="--target --user --into --pane --help --" ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ $subcommand == facts || $subcommand == place ]]; then
    _installpane_paths -f
  elif [[ $subcommand == scan ]]; then
    _installpane_paths -d
  fi
}
complete -F _installpane installpane
