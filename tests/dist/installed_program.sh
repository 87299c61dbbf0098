# Runs an installed program from a working folder of its own, as a user would, and checks what the
# subcommands that need the pane bundle give. Sourced after common.sh; display_name is the
# profile's.
# check_installed_program WHAT PROGRAM
check_installed_program() {
  local what=$1 program=$2 out
  mkdir -p "$scratch/elsewhere" "$scratch/tmp"
  cd "$scratch/elsewhere" || return

  out=$("$program" strings 2>&1) || fail "$what: installpane strings failed: $out"
  expect_contains "$what: installpane strings" "$out" "\"PaneTitle\":\"Choose the $display_name"

  out=$(printf 'title\nquit\n' | "$program" run --ui script --search-root "$scratch/elsewhere" 2>&1)
  [ $? -eq 3 ] || fail "$what: run --ui script ending in quit did not give 3: $out"
  expect_contains "$what: installpane run --ui script" "$out" '"cmd":"title","ok":true'

  # The demo makes its computer under TMPDIR and must take it away again.
  out=$(TMPDIR="$scratch/tmp" "$program" demo </dev/null 2>&1) || fail "$what: demo failed: $out"
  expect_contains "$what: installpane demo" "$out" "Demo computer: $scratch/tmp/" '"cmd":"forward"'
  [ -z "$(ls -A "$scratch/tmp")" ] || fail "$what: the demo left $(ls -A "$scratch/tmp")"

  out=$("$program" --version) || fail "$what: --version failed"
  [[ $out =~ ^installpane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$what: --version printed $out"
  cd - >/dev/null || return
}
