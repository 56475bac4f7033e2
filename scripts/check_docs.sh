#!/usr/bin/env bash
# docs/HACKING.md's Layout table is the newcomer's map, so it must not fall
# behind the tree: every folder of src/ has a row, every row names a folder
# that exists, a folder with a ui/ names its windows there (each frm*.h by
# its name) and one without names none, and any other folder inside a room
# is named in the room's row as `NAME/`.
set -euo pipefail
cd "$(dirname "$0")/.."

doc=docs/HACKING.md
bad=0
complain() {
    echo "$doc: $*" >&2
    bad=$((bad + 1))
}

# The rows of the table: "| `src/NAME/` | owns | windows |".
declare -A windows=() rows=()
while IFS= read -r row; do
    name=$(sed -E 's/^\| `src\/([^/`]+)\/` \|.*/\1/' <<<"$row")
    rows[$name]=$row
    windows[$name]=$(awk -F' \\| ' '{ print $3 }' <<<"$row" | sed -E 's/ *\|$//')
    [[ -d src/$name ]] || complain "the Layout row src/$name/ names no folder of src/"
done < <(grep -E '^\| `src/[^/`]+/` \|' "$doc")

for dir in src/*/; do
    name=$(basename "$dir")
    if [[ ! -v windows[$name] ]]; then
        complain "src/$name/ has no row in the Layout table"
        continue
    fi
    cell=${windows[$name]}
    for sub in "$dir"*/; do
        [[ -d $sub ]] || continue
        sub=$(basename "$sub")
        [[ $sub == ui ]] && continue
        [[ ${rows[$name]} == *"\`$sub/\`"* ]] || complain "src/$name/$sub/ is not named in its row"
    done
    if [[ -d $dir/ui ]]; then
        [[ -n $cell && $cell != none* ]] || complain "src/$name/ui/ holds windows, its row names none"
        for h in "$dir"ui/frm*.h; do
            [[ -e $h ]] || continue
            frm=$(basename "$h" .h)
            grep -qi "$frm" <<<"$cell" || complain "src/$name/ui/$frm.h is not named in its row"
        done
    elif [[ -n $cell && $cell != none* ]]; then
        complain "src/$name/ has no ui/, yet its row names windows"
    fi
done

if ((bad > 0)); then
    echo "check_docs: $bad difference(s) between src/ and the Layout table of $doc" >&2
    exit 1
fi
echo "check_docs: the Layout table of $doc names every folder of src/ and its windows"
