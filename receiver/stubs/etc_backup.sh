#!/bin/sh
# Stand-in for the receiver's settings-to-flash command: records the call.
echo "${0##*/}${*:+ $*}" >> /var/log/commands.log
[ "$1" = save ] && echo "etc backup saved"
exit 0
