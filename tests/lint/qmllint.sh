#!/usr/bin/env bash
# Runs qmllint over the given QML files (paths relative to the repository, the working
# directory) against the built module, and fails on every warning that the suppression file
# does not list, on an entry without its reason, and on an entry that no longer matches.
# Usage: qmllint.sh <qmllint> <build dir> <suppression file> <file.qml>...
set -uo pipefail
qmllint=$1 build=$2 suppressions=$3
shift 3

args=(--bare -I "$build/qml" -I "$("$(dirname "$qmllint")/qtpaths6" --query QT_INSTALL_QML 2>/dev/null \
    || echo /usr/lib/x86_64-linux-gnu/qt6/qml)")
for qrc in "$build"/client/.rcc/*.qrc; do
    [ -e "$qrc" ] && args+=(--resource "$qrc")
done

output=$("$qmllint" "${args[@]}" "$@" 2>&1)
status=$?
root="$PWD/"
# "Warning: [/abs/]client/x.qml:12:5: text" -> "client/x.qml: text"
found=$(printf '%s\n' "$output" | sed -n "s|^Warning: \(${root}\)\{0,1\}\([^:]*\):[0-9]*:[0-9]*: |\2: |p" \
    | sort -u)

failed=0
declare -A listed=()
entry=""
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
    '#'* | '') ;;
    [[:space:]]*reason:*)
        [ -n "$entry" ] && [ -n "${line#*reason:}" ] && listed["$entry"]=1
        entry="" ;;
    [[:space:]]*) ;;
    *)
        if [ -n "$entry" ]; then echo "suppression without a reason: $entry"; failed=1; fi
        entry=$line ;;
    esac
done < "$suppressions"
if [ -n "$entry" ]; then echo "suppression without a reason: $entry"; failed=1; fi

declare -A seen=()
while IFS= read -r warning; do
    [ -z "$warning" ] && continue
    seen["$warning"]=1
    if [ -z "${listed[$warning]+x}" ]; then
        echo "qmllint: $warning"
        failed=1
    fi
done <<< "$found"
for entry in "${!listed[@]}"; do
    if [ -z "${seen[$entry]+x}" ]; then
        echo "suppression that no longer matches a warning: $entry"
        failed=1
    fi
done

if [ $status -ne 0 ] && [ -z "$found" ]; then
    echo "qmllint failed without a warning:"
    printf '%s\n' "$output"
    failed=1
fi
if [ $failed -ne 0 ]; then
    echo "qmllint output:"
    printf '%s\n' "$output"
    exit 1
fi
echo "qmllint: $# files, ${#seen[@]} listed warnings from Qt 6.4's type data, nothing else"
