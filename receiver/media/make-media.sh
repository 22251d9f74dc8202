#!/bin/sh
# Makes the simulated receiver's media files. Needs ffmpeg, which only this
# script uses.
#   clip.ts            the stream endpoint's test clip: 3 s of MPEG-2 video (a
#                      test card) and MPEG-1 layer II audio (a 440 Hz tone) in
#                      an MPEG transport stream
#   osd.png, osd.ppm,  the on-screen display "screenshots" that the stubs of
#   osd.jpg            hdfbshot, osddump and pnmtojpeg hand out
cd "$(dirname "$0")" || exit 1
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=176x144:rate=8:duration=3" \
  -f lavfi -i "sine=frequency=440:duration=3:sample_rate=32000" \
  -c:v mpeg2video -b:v 40k -maxrate 60k -bufsize 80k -g 8 \
  -c:a mp2 -b:a 32k -ac 1 \
  -f mpegts -mpegts_service_id 1 clip.ts || exit 1
for f in osd.png osd.ppm osd.jpg; do
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "smptebars=size=96x54" -frames:v 1 "$f" || exit 1
done
