#!/bin/sh
# Stand-in for the receiver's corvo-update.sh: only records the call.
echo "${0##*/}${*:+ $*}" >> /var/log/commands.log
