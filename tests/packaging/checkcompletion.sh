#!/bin/bash
# Completes typed words with the installed completion file ($1) and checks
# what is offered.
source "$1" || exit 1
failed=0
offers() {
    local line=$1 expected=$2
    read -r -a COMP_WORDS <<<"orinote-book $line"
    [[ $line == *' ' || -z $line ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _orinote_book
    if [[ "${COMPREPLY[*]}" != "$expected" ]]; then
        echo "'$line' offers '${COMPREPLY[*]}', not '$expected'"
        failed=1
    fi
}
offers '' 'export import check versions restore help'
offers 'ex' 'export'
offers '--dir x export --f' '--format'
offers 'export --p' '--partial'
offers 'check --p' ''
offers 'export --format ' 'csv vcard json'
offers 'help im' 'import'
offers '--encoding s' 'sjis shift_jis'
offers '--book ' 'main second'
offers '--vers' '--version'
exit $failed
