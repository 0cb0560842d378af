#!/usr/bin/env bash
# The interface's translation files in app/translations, kept with Qt Linguist's lupdate.
#
#   bash scripts/translations.sh update   adds every new interface text of app/, core/ and update-helper/
#                                         to the English file (unfinished: translate it there or in
#                                         Linguist) and drops the texts the code no longer has
#   bash scripts/translations.sh check    fails, naming them, when a text has no finished English
#                                         translation or the file holds one the code no longer has
#                                         (CTest runs it as TranslationsComplete)
#
# The Romanian texts are the ids (lupdate reads them from localized(), localizedCount(), qtTrId() and the
# QT_TRID_NOOP / ORVANE_TEXT markers); the build turns the files into .qm files with lrelease.
set -euo pipefail
cd "$(dirname "$0")/.."

lupdate="${LUPDATE:-/usr/lib/qt6/bin/lupdate}"
english=app/translations/vendrel_en.ts
aliases='qtTrId+=localized,qtTrId+=localizedCount,QT_TRID_NOOP+=ORVANE_TEXT'

if [ ! -x "$lupdate" ]; then
  echo "translations: $lupdate is missing (Debian package qt6-l10n-tools; run scripts/setup.sh)" >&2
  exit 2
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The application's, the core's and the update helper's sources (the application shows the helper's
# report); tests, test helpers and the kit gallery show no user text.
find app core update-helper \( -name '*.cpp' -o -name '*.h' \) ! -name '*_test.cpp' ! -path 'app/testing/*' \
  ! -path 'app/gallery/*' | sort > "$scratch/sources.lst"

# lupdate warns that every id-based text lacks a separate source text (here the id is the source), and
# about C++ it does not follow (out-of-class definitions): only its errors are shown.
run_lupdate() {
  "$lupdate" -silent -locations none -tr-function-alias "$aliases" @"$scratch/sources.lst" "$@" \
    2>"$scratch/lupdate.log"
  { grep -i "error" "$scratch/lupdate.log" || true; } >&2
}

# lupdate writes a line break inside an id attribute as it stands, and an XML reader (lrelease's, and
# lupdate's own at the next run) reads it back as a space: the id would no longer match the code. The
# breaks are written as character references instead, which every reader keeps.
escape_line_breaks() {
  python3 -c '
import re, sys
path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    text = f.read()
text = re.sub(r"(<message id=\")([^\"]*)(\")",
              lambda m: m.group(1) + m.group(2).replace("\n", "&#x0a;") + m.group(3), text)
with open(path, "w", encoding="utf-8") as f:
    f.write(text)
' "$1"
}

# Lists the texts without a finished translation and those the code no longer has; fails on either.
report_incomplete() {
  python3 -c '
import sys
import xml.etree.ElementTree as ET

unfinished, gone = [], []
for message in ET.parse(sys.argv[1]).getroot().iter("message"):
    text = message.get("id") or (message.findtext("source") or "")
    translation = message.find("translation")
    kind = translation.get("type") if translation is not None else "unfinished"
    forms = [f.text for f in translation.iter("numerusform")] if translation is not None else []
    empty = not (translation.text or "").strip() and not any((f or "").strip() for f in forms)
    if kind in ("vanished", "obsolete"):
        gone.append(text)
    elif kind == "unfinished" or empty:
        unfinished.append(text)
for text in unfinished:
    print("no English translation: " + text)
for text in gone:
    print("no longer in the code: " + text)
if unfinished or gone:
    print("%d text(s) to translate, %d to drop: run `bash scripts/translations.sh update`, then translate "
          "app/translations/vendrel_en.ts" % (len(unfinished), len(gone)))
    sys.exit(1)
print("every interface text has an English translation")
' "$1"
}

case "${1:-}" in
  update)
    run_lupdate -no-obsolete -ts "$english"
    escape_line_breaks "$english"
    ;;
  check)
    if grep -Pzq '<message id="[^"]*\n' "$english"; then
      echo "$english has a line break written out inside an id: run \`bash scripts/translations.sh update\`"
      exit 1
    fi
    cp "$english" "$scratch/vendrel_en.ts"
    run_lupdate -ts "$scratch/vendrel_en.ts"
    report_incomplete "$scratch/vendrel_en.ts"
    ;;
  *)
    echo "usage: bash scripts/translations.sh update|check" >&2
    exit 2
    ;;
esac
