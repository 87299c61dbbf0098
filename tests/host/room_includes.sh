#!/bin/bash
# Fails when an include of the program's sources points against docs/architecture.md's "Which file
# may include what". A room includes itself and what it reaches along the arrows drawn there: the
# drivers do not include one another, the session includes no driver or subcommand and keeps its
# pane host to itself, and nothing below the host includes it. Of platform/linux/ the pane, the finder and the portable platform
# include nothing, and the host only the modules that the table there lists, from the rooms it
# lists them for; the table names no module that is not there and no room that does not include
# it, so that it says exactly what holds. platform/plugin_platform.h is for the plug-in's entry
# points alone. The pane, the finder and the portable platform include no system header.
# usage: room_includes.sh ROOT
set -u
root=${1:?usage: room_includes.sh ROOT}
cd "$root" || exit 2
table=docs/architecture.md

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
    platform/linux/*) room=linux ;;
    platform/*) room=platform ;;
    *) room=outside ;;
  esac
}

# The table's rows: "| `platform/linux/NAME.h` | ... | `host/ROOM/`, ... |", the rooms in the last
# cell. linux_rooms[module] holds the rooms, each between spaces.
declare -A linux_rooms=()
if [ -f "$table" ]; then
  while IFS= read -r row; do
    [[ $row =~ ^\|[[:space:]]*\`(platform/linux/[^\`]+)\` ]] || continue
    module=${BASH_REMATCH[1]}
    cell=${row%"${row##*[![:space:]]}"}
    cell=${cell%|}
    cell=${cell##*|}
    rooms=' '
    while [[ $cell =~ \`(host/[^\`]*)\`(.*) ]]; do
      room_of "${BASH_REMATCH[1]}"
      rooms+="$room "
      cell=${BASH_REMATCH[2]}
    done
    linux_rooms[$module]=$rooms
  done <"$table"
fi
declare -A included=()  # module:room, for each Linux module a room of the host includes

# The session's own headers: the drivers and the subcommands reach the pane through the session.
session_private() {
  case $1 in
    host/session/pane_host.h | host/session/watched_metadata_queries.h) return 0 ;;
  esac
  return 1
}

# Sets why to the reason file, of room from, may not include header; empty when it may.
judge() {
  local file=$1 from=$2 header=$3 to
  why=
  room_of "$header"
  to=$room
  if [ "$header" = platform/plugin_platform.h ]; then
    if [ "$file" != pane/plugin_exports.cpp ] && [ "$from" != linux ]; then
      why="only the plug-in's entry points (pane/plugin_exports.cpp) take from the platform itself"
    fi
    return
  fi
  if session_private "$header" && [ "$from" != session ]; then
    why="the session's own: the $from room reaches the pane through the session"
    return
  fi
  [ "$from" = "$to" ] && return
  case $from:$to in
    main:commands | main:terminal | main:automation | main:window | main:session) return ;;
    commands:terminal | commands:automation | commands:window | commands:session) return ;;
    terminal:session | automation:session | window:session) return ;;
    pane:finder | pane:platform | finder:platform | linux:platform) return ;;
  esac
  case $from in
    main | commands | terminal | automation | window | session)
      if [ "$to" = finder ] || [ "$to" = platform ]; then return; fi
      # Of the pane, the host knows only the C interface its plug-in loader opens.
      if [ "$from" = session ] && [ "$header" = pane/plugin_exports.h ]; then return; fi
      if [ "$to" = linux ]; then
        if [[ ${linux_rooms[$header]:-} == *" $from "* ]]; then
          included[$header:$from]=1
        else
          why="$table does not list it for the $from room"
        fi
        return
      fi
      ;;
  esac
  why="$from includes $to"
}

# Whether <header> is one the pane, the finder and the portable platform may include: the C++
# standard library's, but for what reaches the file system or starts threads, and in the portable
# platform ICU's.
portable_header() {
  local from=$1 header=$2
  case $header in
    filesystem | fstream | thread | future) return 1 ;;
  esac
  [[ $header =~ ^[a-z_]+$ ]] && return 0
  [ "$from" = platform ] && [[ $header =~ ^unicode/[a-z0-9_]+\.h$ ]] && return 0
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
        elif [[ $from =~ ^(pane|finder|platform)$ ]] && ! portable_header "$from" "$header"; then
          echo "$file: <$header>: reaches the system, which only platform/linux/ and the host may"
          faults=$((faults + 1))
        fi
        continue
        ;;
    esac
    judge "$file" "$from" "$header"
    if [ -n "$why" ]; then
      echo "$file: $header: $why"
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

# The table says no more than holds.
for module in "${!linux_rooms[@]}"; do
  if [ ! -f "$module" ]; then
    echo "$table: $module is not there"
    faults=$((faults + 1))
    continue
  fi
  for listed in ${linux_rooms[$module]}; do
    if [ -z "${included[$module:$listed]:-}" ]; then
      echo "$table: the $listed room does not include $module"
      faults=$((faults + 1))
    fi
  done
done
[ "$faults" -eq 0 ]
