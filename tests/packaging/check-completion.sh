#!/bin/bash
# Checks the bash completion of qv27k: sources it, fills COMP_WORDS and
# COMP_CWORD as bash does at a TAB and calls its function.
#
# check-completion.sh COMPLETION_FILE QV27K_BINARY
#
# Every command `qv27k --help` lists is offered first, the report kinds after
# the commands that take one, the options of a command after it, file names
# where a file goes. Exit status 0 when all holds, 1 with the findings.

completion=$(realpath "$1")
qv27k=$(realpath "$2")
source "$completion" || exit 1
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && touch shop.PLU image.hex
failed=0

# complete WORD... : COMPREPLY for the words, the last one under the cursor.
complete_words()
{
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _qv27k qv27k "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
}

# expect "WORDS" OFFERED... : each OFFERED is among the completions.
expect()
{
    local words=$1 want
    shift
    eval "complete_words $words"
    for want in "$@"; do
        if ! printf '%s\n' "${COMPREPLY[@]}" | grep -qxF -- "$want"; then
            echo "$words<TAB> does not offer \"$want\" (offers: ${COMPREPLY[*]})" >&2
            failed=1
        fi
    done
}

# The commands as `qv27k --help` lists them: the words indented by two
# spaces under "Commands:".
commands=$("$qv27k" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p')
if [ -z "$commands" ]; then
    echo "qv27k --help lists no commands" >&2
    exit 1
fi
expect 'qv27k ""' $commands
expect 'qv27k --program-dir /tmp --port /dev/ttyS0 ""' $commands

kinds="daily cashier cash plu dept recy"
expect 'qv27k report ""' $kinds all
expect 'qv27k reports ""' $kinds
expect 'qv27k sum ""' $kinds
expect 'qv27k --fleet shop.ini --jobs 2 reports ""' $kinds
# bash hands --option=value over as three words.
expect 'qv27k --program-dir = /tmp reports ""' $kinds
expect 'qv27k --baud = ""' 0 1 2 3 4
# A stored report is a file or a catalogue row such as daily:3.
expect 'qv27k show ""' daily: cashier: cash: plu: dept: recy: shop.PLU
expect 'qv27k show --kind ""' $kinds
expect 'qv27k collect --kinds daily,c' daily,cashier daily,cash
expect 'qv27k top plu --by ""' quantity revenue
expect 'qv27k sum daily --by ""' day week month register
expect 'qv27k archive ""' import push check

expect 'qv27k upload ""' shop.PLU
expect 'qv27k program ""' image.hex
expect 'qv27k download shop.PLU --' --plu --dept --recy --verify --port
expect 'qv27k detect --' --apply --help
expect 'qv27k --' --help --version --program-dir --port --com --baud --register --fleet --jobs

exit $failed
