#!/usr/bin/env bash
# Includes run downward only:
#   core <- url <- net <- (download, filter, scanner, reroute, listio, tools)
#        <- main <- widgets <- the windows (each folder's ui/) <- app and grab
# A subsystem that needs its owner declares an interface the owner implements;
# a piece that two subsystems share moves down to a folder both may include.
# This script reads every include of a project header under src/ and fails,
# naming the file, the line and the header, on one that goes the wrong way.
set -euo pipefail
cd "$(dirname "$0")/.."

lower="core url net"
peers="download filter scanner reroute listio tools"
logic="$lower $peers main"

# Folder -> the folders its files may include (itself always included).
declare -A allowed=(
    [core]=""
    [url]="core"
    [net]="core url"
    [main]="$logic"
    [grab]="$logic"
    # The browser component and its host: a library of its own over the
    # lower folders.
    [component]="$lower"
    # What the windows share (string helpers, Glist, icons, the preference
    # page): Qt over all the logic, never a window.
    [widgets]="$logic"
)
for p in $peers; do
    allowed[$p]="$lower"
    # A subsystem's windows see all the logic, their own folder's, the
    # shared widgets and the shared controls of tools/ui/ (the status bar
    # control, which the scanner and info windows show as the main window
    # does).
    allowed[$p/ui]="$logic widgets tools/ui"
done
# The net layer's windows: the desktop's proxy settings and its page.
allowed[net/ui]="$logic widgets"
windows="net/ui main/ui $(for p in $peers; do printf '%s/ui ' "$p"; done)"
# The main window hosts the other subsystems' windows (the status bar, the
# file-exists question, ...).
allowed[main/ui]="$logic widgets $windows"
# The composition root on top: main(), the start-up, the Qt host, the links
# and the preferences dialog that hosts every room's page.
allowed[app]="$logic component widgets $windows"

# The room of a path below src/: "url", "tools/ui", ...
room() {
    local first=${1%%/*} rest=${1#*/}
    if [[ $rest == ui/* ]]; then echo "$first/ui"; else echo "$first"; fi
}

bad=0
while IFS=: read -r file line text; do
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*/\1/' <<<"$text")
    [[ -f src/$header ]] || continue # a system or third-party header
    from=$(room "${file#src/}")
    to=$(room "$header")
    [[ $from == "$to" ]] && continue
    if [[ ! -v allowed[$from] ]]; then
        echo "$file:$line: folder src/$from/ has no row in scripts/check_includes.sh; add one" >&2
        bad=$((bad + 1))
        continue
    fi
    [[ ${allowed[$from]} == "*" ]] && continue
    if [[ " ${allowed[$from]} " != *" $to "* ]]; then
        echo "$file:$line: includes $header, but src/$from/ may include only:" \
            "${allowed[$from]:-nothing outside itself}" >&2
        bad=$((bad + 1))
    fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' src)

if ((bad > 0)); then
    echo "check_includes: $bad include(s) against the direction core <- url <- net <-" \
        "subsystems <- main <- widgets <- windows <- app; declare an interface or move the" \
        "shared piece down" >&2
    exit 1
fi
echo "check_includes: every include under src/ runs downward"
