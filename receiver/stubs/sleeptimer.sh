#!/bin/sh
# Stand-in for the receiver's standby command: records the call and sets
# both standby markers as the receiver does when it goes to sleep.
echo "${0##*/}${*:+ $*}" >> /var/log/commands.log
: > /tmp/vdr.shutdown
: > /tmp/vdr.standby
