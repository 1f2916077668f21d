#!/usr/bin/env bash
# The bash completion of resmerge, with the two helpers it takes from the
# bash-completion package stood in for, so it runs wherever bash does.
#   completion_test.sh COMPLETION-FILE
set -u
_init_completion() {
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
}
_filedir() { COMPREPLY=(FILES); }
# shellcheck source=/dev/null
source "$1"

failed=0
expect() { # expected-reply word...
    local expected=$1
    shift
    COMP_WORDS=(resmerge "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _resmerge
    if [[ "${COMPREPLY[*]}" != "$expected" ]]; then
        echo "resmerge $*: got '${COMPREPLY[*]}', want '$expected'"
        failed=1
    fi
}
expect "merge merge3 merge-driver" me
expect "merge-driver" merge-
expect "--label" merge3 --la
expect "--add" git-resolve --ad
expect "check" -q ch
expect "--dry-run" merge --dr
expect "--json" check --j
expect "FILES" merge -o ""
expect "FILES" merge --output ""
expect "-n" merge -n
expect "" check -o
expect "FILES" check ""
expect "--version" --vers
expect "" diff --json
expect "po" p
expect "export" po ex
expect "--previous-source" po export --prev
expect "--drop-obsolete" po import --drop
expect "FILES" po import ""
expect "--fail-on-missing" status --fail
expect "FILES" update --source ""
exit $failed
