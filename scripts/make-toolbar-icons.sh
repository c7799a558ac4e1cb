#!/bin/sh
# Regenerates the tool bar bitmaps and the window icon in dist/app/resource/,
# and the menu entry's icons in dist/icons/, from the Tango icon theme (public
# domain, Debian package tango-icon-theme). The results are checked in, so the
# build never needs the theme; run this only to change a bitmap. Needs
# ImageMagick's convert and rsvg-convert (Debian package librsvg2-bin).
set -eu

THEME=${TANGO_DIR:-/usr/share/icons/Tango/24x24}
OUT=$(cd "$(dirname "$0")/../dist/app/resource" && pwd)
ICONS=$(cd "$(dirname "$0")/../dist/icons" && pwd)
SCALABLE=${TANGO_SCALABLE_DIR:-$THEME/../scalable}

if [ ! -d "$THEME" ]; then
    echo "Tango icons not found in $THEME; apt-get install tango-icon-theme" >&2
    exit 1
fi

# Strips the time stamps and text chunks that would make every run differ.
write_png() {
    convert "$@" -strip -define png:color-type=6 "PNG32:$OUT/$name"
}

# copy NAME THEME_FILE
copy() {
    name=$1
    write_png "$THEME/$2"
}

# Disabled look: grey, lighter and half transparent, as the toolkit would
# draw an inactive tool.
# greyed NAME SOURCE_NAME
greyed() {
    name=$1
    write_png "$OUT/$2" -colorspace Gray -evaluate multiply 0.6 -evaluate add 35% \
        -channel A -evaluate multiply 0.55 +channel
}

# Tango has no check mark; verification is a text page with one drawn in the
# theme's own greens (outline #4e9a06, fill #8ae234) over its lower right.
verify() {
    name=verify.png
    write_png "$THEME/mimetypes/text-x-generic.png" \
        -fill none -stroke '#4e9a06' -strokewidth 6 -draw "polyline 8,15 12,19 21,7" \
        -stroke '#8ae234' -strokewidth 3 -draw "polyline 8,15 12,19 21,7"
}

# Tango has no stop sign; it is drawn in the theme's reds (outline #a40000,
# fill #ef2929) as an octagon with a white bar.
stop() {
    name=stop.png
    write_png -size 24x24 xc:none \
        -fill '#ef2929' -stroke '#a40000' -strokewidth 1.5 \
        -draw "polygon 8,1.5 16,1.5 22.5,8 22.5,16 16,22.5 8,22.5 1.5,16 1.5,8" \
        -fill white -stroke none -draw "rectangle 6,10.5 18,13.5"
}

# Automatic mode repeats the job board after board: the theme's circling
# arrows around a play triangle in its greens, so it reads as Start, again
# and again.
automatic() {
    name=automatic.png
    write_png "$THEME/actions/view-refresh.png" \
        -fill '#8ae234' -stroke '#4e9a06' -strokewidth 1 -draw "polygon 9.5,7.5 9.5,16.5 16.5,12"
}

copy new.png actions/document-new.png
copy save.png actions/document-save.png
copy connect.png devices/network-wired.png
copy blank.png actions/edit-find.png
copy clean.png actions/edit-clear.png
copy down.png actions/go-bottom.png
verify
copy start.png actions/media-playback-start.png
automatic
stop
copy home.png actions/go-home.png
copy data.png mimetypes/x-office-spreadsheet.png
copy settings.png categories/preferences-system.png
copy app_loge.png devices/media-flash.png

for tool in save blank clean down verify start automatic stop; do
    greyed "${tool}_disable.png" "$tool.png"
done

# The menu entry's icon in the sizes desktops ask for, drawn from the same
# picture as the window icon, at each size from the theme's vector original.
for size in 48 128 256; do
    rsvg-convert -w "$size" -h "$size" "$SCALABLE/devices/media-flash.svg" |
        convert - -strip -define png:color-type=6 "PNG32:$ICONS/velkprog-$size.png"
done
