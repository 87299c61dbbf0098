#!/usr/bin/env bash
# The bash completion, driven as bash drives it, with and without the bash-completion package's
# helpers: subcommands, options, the --ui values and paths; and typed with a tab into an
# interactive bash, from a folder that holds folders named like the words it completes.
# The options it offers for each subcommand are those of the subcommand's usage line.
# usage: completion_test.sh COMPLETION_SCRIPT INSTALLPANE
source "$(dirname "$0")/common.sh"
completion=$(realpath "$1")
program=$2
typed_line=$(realpath "$(dirname "$0")/typed_line.py")

mkdir -p "$scratch/files/Alpha.app" "$scratch/files/Another folder"
touch "$scratch/files/alpha.txt" "$scratch/files/-dash.txt"
# Folders named like a subcommand and a --ui value, where a word must stay a word.
mkdir -p "$scratch/files/run" "$scratch/files/script"

# complete HELPERS LINE: what completing the last word of LINE offers, one per line, sorted.
complete_line() {
  local helpers=$1 line=$2
  (cd "$scratch/files" && bash --norc --noprofile -c '
    [ "$1" = yes ] && source /usr/share/bash-completion/bash_completion
    source "$2"
    read -ra COMP_WORDS <<<"$3"
    [[ $3 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$3 COMP_POINT=${#3}
    _installpane installpane "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$helpers" "$completion" "$line")
}

helpers=(no)
[ -r /usr/share/bash-completion/bash_completion ] && helpers+=(yes)
for h in "${helpers[@]}"; do
  registered=$(bash --norc --noprofile -c 'source "$1"; complete -p installpane' _ "$completion")
  expect_contains "complete -p" "$registered" "-F _installpane"

  # The line to complete, then what it must offer, separated by ";".
  cases=(
    "installpane |facts;scan;display-name;run;demo;strings;resolve;place;help;--help;-h;--version"
    "installpane s|scan;strings"
    "installpane help d|display-name;demo"
    "installpane run --ui |gui;script;terminal"
    "installpane run --ui s|script"
    "installpane run --|--bundle;--help;--log;--pane;--search-root;--target;--ui"
    "installpane demo --k|--keep"
    "installpane resolve --|--format;--help;--pane;--target;--user"
    "installpane resolve --format |json;path"
    "installpane resolve --target A|Alpha.app;Another folder"
    "installpane place --|--;--help;--into;--pane;--target;--user"
    "installpane place --user roo|root"
    "installpane place --target A|Alpha.app;Another folder"
    "installpane place --into A|"
    "installpane place --pane A|"
    "installpane place al|alpha.txt"
    "installpane scan --d|--depth"
    "installpane facts al|alpha.txt"
    "installpane facts A|Alpha.app;Another folder"
    "installpane scan A|Alpha.app;Another folder"
    "installpane run --target A|Alpha.app;Another folder"
    "installpane facts -- -|-dash.txt"
  )
  for entry in "${cases[@]}"; do
    line=${entry%%|*}
    want=$(tr ';' '\n' <<<"${entry#*|}" | sort)
    got=$(complete_line "$h" "$line")
    [ "$got" = "$want" ] ||
      fail "with helpers $h, \"$line\" offers [$(tr '\n' ';' <<<"$got")], not [${entry#*|}]"
  done
  for name in $(subcommands "$program"); do
    want=$({ usage_options "$program" "$name"; echo --help; } | sort)
    got=$(complete_line "$h" "installpane $name --")
    [ "$got" = "$want" ] ||
      fail "with helpers $h, $name's options are [$(echo $got)], its usage line's [$(echo $want)]"
  done
  # A folder for --search-root, never a file.
  got=$(complete_line "$h" "installpane run --search-root a")
  [ -z "$got" ] || fail "with helpers $h, --search-root offers files: $got"

  # What a tab makes of the line: words stay words, paths end in / and are quoted.
  cases=(
    "installpane ru|installpane run "
    "installpane help ru|installpane help run "
    "installpane run --ui scr|installpane run --ui script "
    "installpane facts Alp|installpane facts Alpha.app/"
    "installpane run --target Anot|installpane run --target Another\\ folder/"
  )
  for entry in "${cases[@]}"; do
    line=${entry%%|*}
    got=$(cd "$scratch/files" && python3 "$typed_line" "$h" "$completion" "$line")
    [ "$got" = "${entry#*|}" ] ||
      fail "with helpers $h, a tab after \"$line\" gives [$got], not [${entry#*|}]"
  done
done
finish
