#!/usr/bin/env bash
# scripts/pre-commit and scripts/commit-msg as git runs them: installed by symlink, as
# CONTRIBUTING.md says, in a scratch repository that holds the project's checks and a one-file
# core with its own compile commands. Each case commits and wants the commit taken or refused,
# with the hook's reason; the checks read what is staged, whatever the working tree holds beside it.
# Usage: hooks_check.sh SCRATCH_DIR
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch="${1:?usage: hooks_check.sh SCRATCH_DIR}"
rm -rf "$scratch"
repo="$scratch/repo"
mkdir -p "$repo/scripts" "$repo/tests/scripts" "$repo/src/ondotreeview" "$repo/build" "$scratch/home"

# Nothing of the caller's git reaches the scratch repository: not a hook's index, nor a hooksPath
# in the user's or the system's configuration.
unset GIT_DIR GIT_INDEX_FILE GIT_WORK_TREE GIT_OBJECT_DIRECTORY
export HOME="$scratch/home" GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=check GIT_AUTHOR_EMAIL=check@example.org
export GIT_COMMITTER_NAME=check GIT_COMMITTER_EMAIL=check@example.org

cp "$root/.clang-format" "$root/.clang-tidy" "$repo/"
cp "$root/scripts/pre-commit" "$root/scripts/commit-msg" "$repo/scripts/"
cp "$root/tests/scripts/format_check.sh" "$root/tests/scripts/tidy_core.sh" "$repo/tests/scripts/"
cd "$repo"
git init -q
ln -s ../../scripts/pre-commit .git/hooks/pre-commit
ln -s ../../scripts/commit-msg .git/hooks/commit-msg
cat >build/compile_commands.json <<EOF
[{"directory": "$repo/build", "file": "$repo/src/ondotreeview/one.cpp",
  "command": "g++ -std=c++20 -I$repo/src -c $repo/src/ondotreeview/one.cpp -o one.o"}]
EOF

header='#pragma once

int Pick(int a);
'
# A header whose inline function repeats a branch; clang-tidy finds it through one.cpp.
header_clone="${header}
inline int Twice(int a) {
    if (a > 0)
        return 1;
    else if (a < -1)
        return 1;
    return 0;
}
"
source='#include "ondotreeview/one.h"

int Pick(int a) {
    if (a > 0)
        return 1;
    return 0;
}
'
source_unformatted="${source/    return 0;/  return 0;}"
source_clone="${source/    return 0;/    else if (a < -1)
        return 1;
    return 0;}"
printf '%s' "$header" >src/ondotreeview/one.h
printf '%s' "$source" >src/ondotreeview/one.cpp
git add -A
git commit -q -m "A core of one file" >"$scratch/out" 2>&1 || {
    cat "$scratch/out" >&2
    echo "FAIL: the first commit, clean and formatted, was refused" >&2
    exit 1
}

failures=0
cases=0
# check NAME WANT REASON FILE STAGED WORKING MESSAGE: stages STAGED as FILE, leaves WORKING in the
# working tree and commits with MESSAGE; WANT is "taken" or "refused", and a refusal's output must
# contain REASON.
check() {
    local name="$1" want="$2" reason="$3" file="$4" staged="$5" working="$6" message="$7"
    # A comment of its own at the end makes each case's file differ from the last commit.
    cases=$((cases + 1))
    printf '%s\n// Case %d.\n' "$staged" $cases >"$file"
    git add "$file"
    printf '%s\n// Case %d.\n' "$working" $cases >"$file"
    # As from an editor: git strips the comment lines after the hook has read the message.
    printf '%s\n' "$message" >"$scratch/message"
    local got=taken
    git commit -q --cleanup=strip -F "$scratch/message" >"$scratch/out" 2>&1 || got=refused
    if [[ "$got" != "$want" ]]; then
        echo "FAIL: $name: the commit was $got, not $want: $(cat "$scratch/out")" >&2
        failures=$((failures + 1))
    elif [[ "$got" == refused ]] && ! grep -qF "$reason" "$scratch/out"; then
        echo "FAIL: $name: refused without '$reason': $(cat "$scratch/out")" >&2
        failures=$((failures + 1))
    else
        echo "ok: $name: $got"
    fi
    # The next case starts from the last commit.
    git reset -q --hard
}

subject72="$(printf 'ä%.0s' {1..72})"
subject73="${subject72}s"
c=src/ondotreeview/one.cpp
h=src/ondotreeview/one.h
check "unformatted staged, formatted working tree" refused \
    "would change 1 of 1 files" $c "$source_unformatted" "$source" "Unformatted"
check "formatted staged, unformatted working tree" taken "" $c "$source" "$source_unformatted" "Formatted"
check "repeated branch staged, fixed working tree" refused \
    "repeated branch in conditional chain [bugprone-branch-clone" $c "$source_clone" "$source" "Clone"
check "fixed staged, repeated branch in the working tree" taken "" $c "$source" "$source_clone" "Fixed"
check "repeated branch in a staged header, through its includer" refused \
    "one.h:7:9: error: repeated branch" $h "$header_clone" "$header" "Header"
check "a subject of 72 characters" taken "" $c "$source" "$source" "$subject72"
check "a subject of 73 characters" refused "the subject has 73 characters" $c "$source" "$source" "$subject73"
check "a subject wrapped onto a second line" refused "the second line is not blank" $c "$source" "$source" \
    "A subject
that goes on"
check "a subject after comment lines and a body" taken "" $c "$source" "$source" "# a comment line
Subject

The body."

rm -rf "$scratch"
((failures == 0)) || exit 1
echo "PASS: the hooks took and refused the commits they should"
