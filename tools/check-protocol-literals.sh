#!/bin/sh
# The register protocol's numbers live in src/base/protocol.h. This check
# fails on the forms in which they used to be written out elsewhere in src/:
# a command or address given as a number to a link operation, a request
# compared with a numbered command or address, a numbered byte of a request
# or answer block, the broadcast and wake-up bytes, the memory area bytes,
# the rate table, the line's bits per byte and the block and frame sizes.
# Usage: tools/check-protocol-literals.sh [SOURCE_DIR]
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
hits=$(grep -rnE \
    -e '(ReadBlock|WriteBlock|MakePayload|SessionPayload|BeginProgram|EndProgram)\( *[0-9]' \
    -e 'Disconnect\([^,()]+, *[0-9]' \
    -e '\b(cmd|command|Command) *[!=]= *[0-9]' \
    -e '\b(addr|address|Address) *([!=<>]=|<|>) *[0-9]' \
    -e '\b(Block|block|hello|goodbye|payload|request)\[[0-9]+\]' \
    -e '\b0x(5A|A5|66)\b' \
    -e '(area|Area|\[2\]) *(\*|==|=) *0x(00|10)\b' \
    -e '[{=] *9600, *19200\b' \
    -e '\* *10 *\* *1000' \
    -e '(array<quint8, *|memset\([^,]+, *0, *|size\(\) *[!=]= *)(256|261|301|302)\b' \
    --include='*.cpp' --include='*.h' src | grep -v '^src/base/protocol\.h:')
if [ -n "$hits" ]; then
    echo "Raw register protocol numbers (name them in src/base/protocol.h):"
    echo "$hits"
    exit 1
fi
echo "No raw register protocol numbers outside src/base/protocol.h."
