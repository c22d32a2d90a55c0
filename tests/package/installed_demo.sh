# Checks shared by the install and package tests: the installed program, run from a folder of
# its own, on the installed demo machine. Sourced; needs $root (where usr/ or bin/ is),
# $prefix (the prefix inside it), $top (the sources), $scratch (a temporary folder) and fail().

check_installed() {
  local program="$root$prefix/bin/quorbel"
  local data="$root$prefix/share/quorbel"
  [ -x "$program" ] || { fail "no program at $program"; return; }
  for file in share/man/man8/quorbel.8.gz share/bash-completion/completions/quorbel \
      share/quorbel/demo/demo.toml share/quorbel/demo/cmos.bin \
      share/quorbel/demo/drives/wdc-ac22100h.txt share/quorbel/identify/wdc-ac22100h.txt; do
    [ -f "$root$prefix/$file" ] || fail "not installed: $prefix/$file"
  done
  [ ! -e "$data/identify/wdc-ac22100h.hdparm.txt" ] || fail "test data installed"

  version=$("$program" --version) || fail "--version failed"
  grep -qE '^quorbel [0-9]+\.[0-9]+\.[0-9]+ \(FINAL CUT [0-9.]+\)$' <<<"$version" \
    || fail "--version printed '$version'"

  local before
  before=$(cd "$data" && find . -type f -exec md5sum {} + | sort)
  mkdir -p "$scratch/work" "$scratch/state"
  # By path, as the package test in the issue asks, then by name from an unrelated folder.
  (cd "$scratch/work" && "$program" --machine "$data/demo/demo.toml" --report C > by-path.rep) \
    || fail "--report C on $data/demo/demo.toml failed"
  cmp -s "$scratch/work/by-path.rep" "$top/tests/data/identify/wdc-ac22100h.report-c.bin" \
    || fail "the report of the installed demo's drive C differs from the WDC AC22100H report"
  (cd "$scratch/work" && XDG_STATE_HOME="$scratch/state" "$program" --machine demo --report D > by-name.rep) \
    || fail "--machine demo --report D failed"
  grep -q 'ST3160023AS' "$scratch/work/by-name.rep" || fail "--machine demo: drive D is not the Seagate"

  # CMOS writes of the installed demo go to the user's copy; the installed files stay as they were.
  (cd "$scratch/work" && XDG_STATE_HOME="$scratch/state" "$program" --machine demo --cmos C > cmos.out) \
    || fail "--machine demo --cmos C failed: $(cat "$scratch/work/cmos.out")"
  [ -f "$scratch/state/quorbel/demo/cmos.bin" ] || fail "no user copy of the demo's CMOS"
  cmp -s "$scratch/state/quorbel/demo/cmos.bin" "$data/demo/cmos.bin" \
    && fail "the CMOS write did not reach the user's copy"
  [ "$before" = "$(cd "$data" && find . -type f -exec md5sum {} + | sort)" ] \
    || fail "running the installed demo changed the installed files"
  if "$program" --machine no-such-machine --report C 2> "$scratch/work/error"; then
    fail "an unknown machine name was accepted"
  fi
  grep -q 'no-such-machine' "$scratch/work/error" || fail "the error does not name the machine"

  # The manual page renders; the completion knows the options and the installed machines.
  local page
  page=$(MANWIDTH=80 man -l "$root$prefix/share/man/man8/quorbel.8.gz" 2>/dev/null) || fail "man -l failed"
  grep -q '^NAME' <<<"$page" \
    || fail "the installed manual page does not render"
  local completions
  completions=$(bash -c 'source "$1"
    COMP_WORDS=(quorbel --mach); COMP_CWORD=1; _quorbel; echo "${COMPREPLY[*]}"
    COMP_WORDS=(quorbel --report ""); COMP_CWORD=2; _quorbel; echo "${COMPREPLY[*]}"
    cd "$2"; COMP_WORDS=(quorbel --machine de); COMP_CWORD=2; _quorbel; echo "${COMPREPLY[*]}"' \
    sh "$root$prefix/share/bash-completion/completions/quorbel" "$scratch/work")
  [ "$completions" = $'--machine\nC D\ndemo' ] || fail "completion gave: $completions"
}
