#!/bin/sh
# The receiver's svdrpsend.sh: records the call and sends its arguments as
# one SVDRP command to the local VDR, printing VDR's answer.
echo "${0##*/}${*:+ $*}" >> /var/log/commands.log
port=$(cat /var/run/svdrp.port 2>/dev/null)
if [ -z "$port" ]; then
  echo "svdrpsend.sh: VDR is not running" >&2
  exit 1
fi
address=$(cat /var/run/svdrp.address 2>/dev/null)
printf '%s\r\nQUIT\r\n' "$*" | nc "${address:-127.0.0.1}" "$port" | tr -d '\r'
