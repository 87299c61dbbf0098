#!/bin/bash
# Fails when an include of the program's sources points against the rooms drawn in the README's
# "How it is built": a room includes itself and what it reaches along the arrows. The drivers do
# not include one another, the session includes no driver or subcommand, and nothing below the
# host includes it.
# usage: room_includes.sh ROOT
set -u
root=${1:?usage: room_includes.sh ROOT}
cd "$root" || exit 2

# Sets room to the room of the path $1.
room_of() {
  case $1 in
    host/main.cpp) room=main ;;
    host/commands/*) room=commands ;;
    host/terminal/*) room=terminal ;;
    host/automation/*) room=automation ;;
    host/gui/*) room=window ;;
    host/session/*) room=session ;;
    host/*) room=none ;;
    pane/*) room=pane ;;
    finder/*) room=finder ;;
    platform/*) room=platform ;;
    *) room=outside ;;
  esac
}

# What each room may include besides itself.
may_include() {
  local from=$1 header=$2 to
  room_of "$header"
  to=$room
  [ "$from" = "$to" ] && return 0
  case $from:$to in
    main:commands | main:terminal | main:automation | main:window | main:session) return 0 ;;
    commands:terminal | commands:automation | commands:window | commands:session) return 0 ;;
    terminal:session | automation:session | window:session) return 0 ;;
    pane:finder | pane:platform | finder:platform) return 0 ;;
  esac
  case $from in
    main | commands | terminal | automation | window | session)
      if [ "$to" = finder ] || [ "$to" = platform ]; then return 0; fi
      # Of the pane, the host knows only the C interface its plug-in loader opens.
      if [ "$from" = session ] && [ "$header" = pane/plugin_exports.h ]; then return 0; fi
      ;;
  esac
  return 1
}

faults=0
files=0
while IFS= read -r -d '' file; do
  file=${file#./}
  files=$((files + 1))
  room_of "$file"
  from=$room
  if [ "$from" = none ]; then
    echo "$file: in no room of host/"
    faults=$((faults + 1))
    continue
  fi
  while IFS= read -r line; do
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"<])([^\">]*) ]] || continue
    header=${BASH_REMATCH[2]}
    quoted=0
    [ "${BASH_REMATCH[1]}" = '"' ] && quoted=1
    case $header in
      *./*)
        echo "$file: $header: a way through . or .. hides the room it leads to"
        faults=$((faults + 1))
        continue
        ;;
      host/* | pane/* | finder/* | platform/*) ;;
      *)
        # A quoted include names its header from the tree's root, so that this check sees it.
        if [ $quoted = 1 ]; then
          echo "$file: $header: not named from the tree's root"
          faults=$((faults + 1))
        fi
        continue
        ;;
    esac
    if ! may_include "$from" "$header"; then
      room_of "$header"
      echo "$file: $from includes $room ($header)"
      faults=$((faults + 1))
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file")
done < <(find ./host ./pane ./finder ./platform -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) -print0 \
  2>/dev/null)

if [ "$files" -eq 0 ]; then
  echo "no sources under $root"
  exit 1
fi
[ "$faults" -eq 0 ]
