#!/usr/bin/env bash
# Every C++ file of the project is as clang-format leaves it, with the version scripts/deps pins
# (a different version formats some constructs differently, so the check would flip between
# machines). Lists each file that would change, with the start of its difference, and fails.
# Usage: format_check.sh [ROOT [FILE...]]
#   ROOT  the tree whose .clang-format applies (default: this checkout)
#   FILE  paths relative to ROOT (default: the tracked *.cpp and *.h of the C++ folders)
set -euo pipefail
clang_format=clang-format-14
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
[[ $# -gt 0 ]] && shift
cd "$root"

if ! command -v "$clang_format" >/dev/null; then
    echo "FAIL: $clang_format is not installed; it is listed in scripts/deps (scripts/test installs it)." >&2
    exit 1
fi

# The folders that hold the project's C++ sources; generated files live in the build tree only.
folders=(src include app tests bench examples designer)
files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
    # Tracked files only, so a scratch file beside the sources does not fail the check. A source
    # tree without git's records (an unpacked archive) holds nothing but what was tracked.
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -d '' files < <(git -C "$root" ls-files -z -- "${folders[@]}" | grep -zE '\.(cpp|h)$')
    else
        mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
    fi
    if [[ ${#files[@]} -eq 0 ]]; then
        echo "FAIL: no C++ files found under ${folders[*]} in $root" >&2
        exit 1
    fi
fi

# One run over all files reports each place that would change; the files are named in its report.
# A file name with a colon and a digit in it would confuse the parse, and the project has none.
report=$("$clang_format" --style=file --dry-run -Werror --ferror-limit=1 "${files[@]}" 2>&1) && rc=0 || rc=$?
mapfile -t changed < <(sed -nE 's/^(.*):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$report" | uniq)
if [[ $rc -ne 0 && ${#changed[@]} -eq 0 ]]; then
    echo "FAIL: $clang_format failed (exit code $rc):" >&2
    echo "$report" >&2
    exit 1
fi

if [[ ${#changed[@]} -gt 0 ]]; then
    echo "FAIL: $clang_format would change ${#changed[@]} of ${#files[@]} files:" >&2
    for file in "${changed[@]}"; do
        echo "  $file" >&2
    done
    for file in "${changed[@]}"; do
        echo "--- $file, as clang-format would have it (first lines of the difference):" >&2
        diff -u "$file" <("$clang_format" --style=file "$file") | sed -n '3,22p' >&2 || true
    done
    echo "Fix them with: $clang_format -i ${changed[*]}" >&2
    exit 1
fi
count="${#files[@]} files" && [[ ${#files[@]} -eq 1 ]] && count="1 file"
echo "PASS: $count as $clang_format ($("$clang_format" --version | grep -oE '[0-9]+\.[0-9.]+' | head -1)) leaves them"
