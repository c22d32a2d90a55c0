#!/usr/bin/env bash
# The README's option list is the OPTIONS section of the manual page, docs/quorbel.8, turned into
# Markdown. `readme_options.sh` prints it, `--update` writes it into README.md between the two
# marker lines, `--check` fails when README.md holds anything else there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
page="$top/docs/quorbel.8"
readme="$top/README.md"
begin='<!-- options: made from docs/quorbel.8 by scripts/readme_options.sh --update -->'
end='<!-- end of options -->'

# .SS becomes a heading, .TP a list item: its first line is the option, the lines up to the
# next request its text. Font escapes go, \- becomes a hyphen.
markdown() {
  awk '
    function plain(text) {
      gsub(/\\f[BIRP]/, "", text)
      gsub(/\\-/, "-", text)
      gsub(/\\\(en/, "-", text)
      return text
    }
    function flush() {
      if (term != "") print "- `" term "`: " text
      term = ""; text = ""
    }
    /^\.SH / { if (inside) { flush(); exit } inside = ($0 == ".SH OPTIONS"); next }
    !inside { next }
    /^\.SS / { flush(); print ""; print "### " plain(substr($0, 5)); print ""; next }
    /^\.TP/ { flush(); want_term = 1; next }
    /^\./ { next }
    want_term { term = plain($0); want_term = 0; next }
    { text = (text == "" ? "" : text " ") plain($0) }
  ' "$page"
}

readme_part() {
  awk -v begin="$begin" -v end="$end" '
    $0 == end { inside = 0 }
    inside { print }
    $0 == begin { inside = 1 }
  ' "$readme"
}

case "${1:-}" in
  "")
    markdown ;;
  --check)
    if ! grep -qxF "$begin" "$readme" || ! grep -qxF "$end" "$readme"; then
      echo "README.md: the option list markers are missing" >&2
      exit 1
    fi
    if ! diff -u <(markdown) <(readme_part) >&2; then
      echo "README.md: the option list differs from docs/quorbel.8; run scripts/readme_options.sh --update" >&2
      exit 1
    fi ;;
  --update)
    list=$(markdown)
    awk -v begin="$begin" -v end="$end" -v list="$list" '
      $0 == begin { print; print list; skipping = 1; next }
      $0 == end { skipping = 0 }
      !skipping { print }
    ' "$readme" > "$readme.new"
    mv "$readme.new" "$readme" ;;
  *)
    echo "usage: readme_options.sh [--check | --update]" >&2
    exit 2 ;;
esac
