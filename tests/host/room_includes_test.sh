#!/bin/bash
# shellcheck disable=SC2016  # the backticks are the table's, never a command
# The include check on small trees: each case is one file with one include, and at times a row of
# the table of Linux modules the host includes, which the check must let through or refuse. Each
# tree holds a fixture beside it: one such module, the table's row for it, and a window file that
# includes it.
# usage: room_includes_test.sh CHECK SCRATCH
set -u
check=${1:?usage: room_includes_test.sh CHECK SCRATCH}
scratch=${2:?usage: room_includes_test.sh CHECK SCRATCH}
rm -rf "$scratch"
mkdir -p "$scratch" || exit 1
trap 'rm -rf "$scratch"' EXIT

# expected | file | its include line [| the table's row, which stands after the fixture's]
cases=(
  'allowed|host/main.cpp|#include "host/commands/help.h"'
  'allowed|host/main.cpp|#include "host/session/exit_status.h"'
  'allowed|host/main.cpp|#include "host/terminal/terminal_text.h"'
  'allowed|host/commands/run.cpp|#include "host/terminal/terminal_ui.h"'
  'allowed|host/commands/run.cpp|#include "host/gui/gui_module.h"'
  'allowed|host/terminal/ui.cpp|#include "host/session/wizard.h"'
  'allowed|host/gui/window.cpp|#include "platform/linux/absolute_path.h"'
  'allowed|host/session/loader.cpp|#include "pane/plugin_exports.h"'
  'allowed|host/terminal/editor.cpp|#include <editline/readline.h>'
  'allowed|host/gui/window.cpp|#include "host/session/session.h"'
  'allowed|host/session/session.cpp|#include "host/session/pane_host.h"'
  'refused|host/terminal/ui.cpp|#include "host/session/pane_host.h"'
  'refused|host/commands/run.cpp|#include "host/session/pane_host.h"'
  'refused|host/gui/window.cpp|#include "host/session/watched_metadata_queries.h"'
  'allowed|pane/browse.cpp|#include "finder/display_name.h"'
  'allowed|host/terminal/ui.cpp|// #include "host/automation/script_ui.h" once was here'
  'refused|host/terminal/ui.cpp|#include "host/automation/script_ui.h"'
  'refused|host/automation/ui.cpp|#include "host/terminal/terminal_text.h"'
  'refused|host/gui/window.cpp|#include "host/commands/run_options.h"'
  'refused|host/session/wizard.cpp|#include "host/terminal/terminal_ui.h"'
  'refused|host/session/wizard.h|#include "host/commands/help.h"'
  'refused|host/commands/run.cpp|#include "host/main.cpp"'
  'refused|host/terminal/ui.cpp|#include "pane/choice_pane.h"'
  'refused|host/session/loader.cpp|#include "pane/choice_pane.h"'
  'refused|platform/linux/log.cpp|#include "host/session/messages.h"'
  'refused|finder/profile.h|#include "pane/plugin_exports.h"'
  'refused|host/wizard.cpp|#include "host/session/messages.h"'
  'refused|host/terminal/ui.cpp|#include "../automation/script_ui.h"'
  'refused|host/terminal/ui.cpp|#include "script_ui.h"'
  'refused|host/terminal/ui.cpp|#include "host/terminal/../automation/script_ui.h"'
  'refused|host/terminal/ui.cpp|  #  include <host/automation/script_ui.h>'
  'allowed|platform/linux/reader.cpp|#include "platform/bundle_reader.h"'
  'allowed|platform/text.cpp|#include <unicode/uchar.h>'
  'allowed|finder/rules.cpp|#include <string_view>'
  'allowed|pane/plugin_exports.cpp|#include "platform/plugin_platform.h"'
  'allowed|platform/linux/plugin_platform.cpp|#include "platform/plugin_platform.h"'
  'allowed|host/terminal/ui.cpp|#include "platform/linux/absolute_path.h"|| `platform/linux/absolute_path.h` | none | `host/gui/`, `host/terminal/` |'
  'refused|host/terminal/ui.cpp|#include "platform/linux/absolute_path.h"'
  'refused|host/session/loader.cpp|#include "platform/linux/folder_placing.h"'
  'refused|pane/plugin_exports.cpp|#include "platform/linux/disk_bundle_reader.h"'
  'refused|finder/rules.cpp|#include "platform/linux/absolute_path.h"'
  'refused|platform/path.cpp|#include "platform/linux/absolute_path.h"'
  'refused|pane/discovery.cpp|#include "platform/plugin_platform.h"'
  'refused|finder/scan.cpp|#include "platform/plugin_platform.h"'
  'refused|host/session/pane_host.cpp|#include "platform/plugin_platform.h"'
  'refused|pane/plugin_exports.cpp|#include <dlfcn.h>'
  'refused|finder/rules.cpp|#include <sys/stat.h>'
  'refused|pane/browse.cpp|#include <filesystem>'
  'refused|platform/path.cpp|#include <unistd.h>'
  'refused|finder/rules.cpp|#include <unicode/uchar.h>'
  'refused|host/gui/window.cpp|// a row for a module that is not there|| `platform/linux/gone.h` | none | `host/gui/` |'
  'refused|host/gui/window.cpp|// a row for a room that does not include it|| `platform/linux/absolute_path.h` | none | `host/gui/`, `host/session/` |'
)

failures=0
# A tree with no sources at all, as a wrong ROOT would give, passes nothing.
mkdir -p "$scratch/empty"
if bash "$check" "$scratch/empty" >/dev/null 2>&1; then
  echo "FAIL: a tree without sources passed"
  failures=$((failures + 1))
fi

for entry in "${cases[@]}"; do
  IFS='|' read -r expected file line row <<<"$entry"
  tree=$scratch/tree
  rm -rf "$tree"
  mkdir -p "$tree/docs" "$tree/platform/linux" "$tree/host/gui" "$tree/$(dirname "$file")"
  : >"$tree/platform/linux/absolute_path.h"
  printf '%s\n' '#include "platform/linux/absolute_path.h"' >"$tree/host/gui/fixture.cpp"
  printf '%s\n' '| `platform/linux/absolute_path.h` | none | `host/gui/` |' "$row" \
    >"$tree/docs/architecture.md"
  printf '%s\n' "$line" >"$tree/$file"
  if output=$(bash "$check" "$tree" 2>&1); then got=allowed; else got=refused; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $file with '$line': $got, expected $expected${output:+: $output}"
    failures=$((failures + 1))
  elif [ "$got" = refused ] && [ -z "$output" ]; then
    echo "FAIL: $file with '$line': refused without saying where"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ]
