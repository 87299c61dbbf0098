# Runs an installed program from a working folder of its own, as a user would, and checks what the
# subcommands that need the pane bundle give. Sourced after common.sh; display_name and pane_class
# are the profile's, other_panes the classes of the panes installed beside its own.
# check_installed_program WHAT PROGRAM
check_installed_program() {
  local what=$1 program=$2 out
  mkdir -p "$scratch/elsewhere" "$scratch/tmp"
  cd "$scratch/elsewhere" || return

  out=$("$program" strings 2>&1) || fail "$what: installpane strings failed: $out"
  expect_contains "$what: installpane strings" "$out" "\"PaneTitle\":\"Choose the $display_name"

  # Each pane is found by its class beside the program's own, and only those are.
  local other panes
  for other in "${other_panes[@]}"; do
    out=$(LANGUAGE=en "$program" strings --pane "$other" 2>&1) ||
      fail "$what: installpane strings --pane $other failed: $out"
    expect_contains "$what: installpane strings --pane $other" "$out" '"PaneTitle":"Choose the '
  done
  panes=$(printf '%s\n' "$pane_class" "${other_panes[@]}" | LC_ALL=C sort | paste -sd, - | sed 's/,/, /g')
  out=$(LANGUAGE=en "$program" resolve --pane Nope 2>&1)
  [ $? -eq 2 ] && [ "$out" = "installpane resolve: unknown pane \"Nope\"; panes: $panes" ] ||
    fail "$what: resolve --pane Nope: $out"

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
