#!/usr/bin/env bash
# Draws Tarnwick's bitmap strips with ImageMagick and writes them beside
# this script as tarnwick_bitmap_<n>.png (and the black-and-white masks of
# the strips that take one). The PNGs are committed; the build copies them
# and never runs this script. Run it again after changing a glyph:
#
#   bash src/bin/tarnwick/resources/make-icons.sh [OUTPUT-FOLDER]
#
# Every picture is drawn on a transparent ground from a few primitives with
# one palette, so the glyphs read alike. Toolbar strips hold one 16 x 15
# picture per button in the order of the toolbar file (separators take
# none); the status bar strip holds 20 x 10 pictures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
command -v convert > /dev/null || { echo "make-icons: ImageMagick's convert is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Palette.
ink='#26303a'     # outlines
blue='#3a6fc4'
pale='#a8c8f0'
deep='#24508f'
green='#2f9a3f'
red='#c83c3c'
amber='#e0a020'
grey='#8a9098'
light='#d8dce0'
white='#ffffff'


# glyph FILE WIDTH HEIGHT DRAW-OPTIONS...: one picture, drawn without
# antialiasing unless the options turn it on.
glyph() {
  local file=$1 w=$2 h=$3
  shift 3
  convert -size "${w}x${h}" xc:none +antialias "$@" -strip -define png:exclude-chunks=date,time "PNG32:$work/$file.png"
}

# strip NUMBER GLYPHS...: the glyphs side by side as bitmap NUMBER.
strip() {
  local number=$1
  shift
  local files=()
  for g in "$@"; do files+=("$work/$g.png"); done
  convert -background none "${files[@]}" +append -strip -define png:exclude-chunks=date,time \
    "PNG32:$out/tarnwick_bitmap_$number.png"
}

# mask NUMBER STRIP: white where bitmap STRIP is transparent, black where it
# is drawn.
mask() {
  convert "$out/tarnwick_bitmap_$2.png" -alpha extract -negate -threshold 50% -strip \
    -define png:exclude-chunks=date,time "PNG8:$out/tarnwick_bitmap_$1.png"
}

# A cube seen from above and to the right: front face, top face, right face.
front='rectangle 2,5 10,13'
top='polygon 2,5 6,1 14,1 10,5'
side='polygon 10,5 14,1 14,9 10,13'

# --- Render styles (toolbar 13000) -------------------------------------
glyph full 16 15 -antialias -fill "$light" -stroke none -draw 'ellipse 8,13 6,1.5 0,360' \
  -fill "$deep" -draw 'circle 8,7 8,1' -fill "$blue" -draw 'circle 7,6 7,1.5' \
  -fill '#6c98dc' -draw 'circle 6,5 6,2' -fill '#e4eefb' -draw 'circle 5,4 5,2.8'
glyph preview 16 15 -stroke "$ink" -fill "$deep" -draw 'polygon 5,1 10,1 14,5 14,10 10,14 5,14 1,10 1,5' \
  -stroke none -fill "$blue" -draw 'polygon 5,2 10,2 10,7 5,10 2,10 2,5' \
  -fill "$pale" -draw 'polygon 5,2 8,2 8,5 5,7 2,7 2,5'
glyph shaded 16 15 -stroke "$ink" -fill "$blue" -draw "$front" -fill "$pale" -draw "$top" \
  -fill "$deep" -draw "$side"
glyph wire 16 15 -stroke "$grey" -fill none -draw 'line 6,1 6,9' -draw 'line 6,9 14,9' -draw 'line 2,13 6,9' \
  -stroke "$blue" -draw "$front" -draw "$top" -draw "$side"
glyph hidden 16 15 -stroke "$ink" -fill "$white" -draw "$front" -draw "$top" -draw "$side"
strip 13000 full preview shaded wire hidden

# --- Viewing (toolbar 13001) -------------------------------------------
# View all: a box inside the four corners of the window.
glyph viewall 16 15 -stroke "$ink" -fill none \
  -draw 'polyline 1,4 1,1 4,1' -draw 'polyline 11,1 14,1 14,4' \
  -draw 'polyline 1,10 1,13 4,13' -draw 'polyline 11,13 14,13 14,10' \
  -fill "$blue" -draw 'rectangle 4,6 9,10' -fill "$pale" -draw 'polygon 4,6 6,4 11,4 9,6' \
  -fill "$deep" -draw 'polygon 9,6 11,4 11,8 9,10'
# Align X, Y, Z: the axis letter in the axis colour and an arrow pointing
# along the axis into the picture.
# Align X, Y, Z: the axis letter in the axis colour over an arrow along
# the axis.
axis_arrow=(-stroke "$ink" -fill "$ink" -draw 'line 1,12 11,12' -draw 'polygon 11,10 14,12 11,14')
glyph alignx 16 15 -stroke "$red" -strokewidth 2 -draw 'line 4,1 10,8' -draw 'line 10,1 4,8' \
  -strokewidth 1 "${axis_arrow[@]}"
glyph aligny 16 15 -stroke "$green" -strokewidth 2 -draw 'line 4,1 7,4' -draw 'line 10,1 7,4' \
  -draw 'line 7,4 7,9' -strokewidth 1 "${axis_arrow[@]}"
glyph alignz 16 15 -stroke "$blue" -strokewidth 2 -draw 'line 4,1 10,1' -draw 'line 10,1 4,8' \
  -draw 'line 4,8 10,8' -strokewidth 1 "${axis_arrow[@]}"
# Straighten: a spirit level with its bubble in the middle.
glyph straighten 16 15 -stroke "$ink" -fill "$amber" -draw 'rectangle 0,5 15,10' \
  -fill "$pale" -draw 'rectangle 4,6 11,9' -stroke none -fill "$white" -draw 'rectangle 6,7 9,8' \
  -stroke "$ink" -draw 'line 5,6 5,9' -draw 'line 10,6 10,9'
# Set up: an upward arrow standing on the ground.
glyph setup 16 15 -stroke "$ink" -draw 'line 1,13 14,13' -stroke "$green" -strokewidth 2 -draw 'line 8,12 8,5' \
  -strokewidth 1 -fill "$green" -draw 'polygon 8,1 12,6 4,6'
strip 13001 viewall alignx aligny alignz straighten setup

# --- Navigation modes (toolbar 13002) ----------------------------------
# Select: the mouse pointer's arrow.
glyph select 16 15 -stroke "$ink" -fill "$white" -draw 'polygon 3,0 3,12 6,9 8,14 10,13 8,8 12,8'
# Examine: a ball with an arrow turning round it.
glyph examine 16 15 -stroke "$ink" -fill "$blue" -draw 'circle 7,8 7,4' -fill none \
  -stroke "$green" -draw 'arc 1,1 14,14 200,340' -fill "$green" -draw 'polygon 12,1 15,5 11,5'
# Walk: two footprints, one ahead of the other.
glyph walk 16 15 -stroke none -fill "$ink" -draw 'ellipse 4,8 2,2.5 0,360' -draw 'rectangle 3,12 5,14' \
  -draw 'point 2,4' -draw 'point 4,4' -draw 'point 6,5' \
  -draw 'ellipse 11,4 2,2.5 0,360' -draw 'rectangle 10,8 12,10' \
  -draw 'point 9,0' -draw 'point 11,0' -draw 'point 13,1'
# Fly: an aeroplane seen from above, nose up.
glyph fly 16 15 -stroke "$ink" -fill "$pale" \
  -draw 'polygon 7,0 8,0 9,4 15,8 15,9 9,8 9,11 11,13 11,14 4,14 4,13 6,11 6,8 0,9 0,8 6,4'
# Turntable: a box on a disc with the turning arrow in front.
glyph turntable 16 15 -stroke "$ink" -fill "$grey" -draw 'ellipse 8,10 7,3 0,360' \
  -fill "$blue" -draw 'rectangle 5,2 10,9' -fill none -stroke "$green" -draw 'polyline 1,12 4,13 9,13 12,12' \
  -fill "$green" -draw 'polygon 11,10 15,11 12,14'
# Orbit: a centre with an orbit round it and a body on the orbit.
glyph orbit 16 15 -antialias -stroke "$grey" -fill none -draw 'ellipse 8,8 7,4 0,360' \
  -stroke "$ink" -fill "$amber" -draw 'circle 8,8 8,6' -fill "$blue" -draw 'circle 13,5 13,3'
# Pan: arrows to the four sides.
glyph pan 16 15 -stroke "$ink" -draw 'line 7,2 7,12' -draw 'line 2,7 12,7' -fill "$ink" \
  -draw 'polygon 7,0 10,3 4,3' -draw 'polygon 7,14 10,11 4,11' -draw 'polygon 0,7 3,4 3,10' \
  -draw 'polygon 14,7 11,4 11,10'
# Zoom: a magnifying glass.
magnifier=(-stroke "$ink" -strokewidth 3 -draw 'line 10,10 14,14' -strokewidth 1 -fill "$pale" -draw 'circle 6,6 6,1')
glyph zoom 16 15 "${magnifier[@]}"
# Zoom box: the glass over a dashed frame.
glyph zoombox 16 15 -stroke "$ink" -fill none -strokewidth 1 -draw 'stroke-dasharray 2 2 rectangle 0,0 15,14' \
  -stroke "$ink" -strokewidth 2 -draw 'line 9,9 13,13' -strokewidth 1 -fill "$pale" \
  -draw 'circle 6,6 6,2'
strip 13002 select examine walk fly turntable orbit pan zoom zoombox

# --- Links and tags (toolbar 13128) ------------------------------------
chain=(-fill none -stroke "$blue" -strokewidth 2 -draw 'roundrectangle 1,5 9,10 2,2' -stroke "$deep"
  -draw 'roundrectangle 6,5 14,10 2,2')
glyph links 16 15 "${chain[@]}"
# Smart tags: a luggage label with its hole.
glyph tags 16 15 -stroke "$ink" -fill "$amber" -draw 'polygon 1,7 5,3 14,3 14,11 5,11' \
  -fill "$white" -draw 'circle 5,7 5,6'
glyph addlink 16 15 -fill none -stroke "$blue" -strokewidth 2 -draw 'roundrectangle 0,7 7,12 2,2' \
  -stroke "$deep" -draw 'roundrectangle 5,7 12,12 2,2' -strokewidth 1 -stroke "$green" -fill "$green" \
  -draw 'rectangle 11,1 12,6' -draw 'rectangle 9,3 14,4'
strip 13128 links tags addlink

# --- Section planes (toolbar 13042) ------------------------------------
# The model is the cube; the plane is red. Three pictures stand for the
# plane list, the slider and the position edit, whose places the bar's own
# controls take.
plane="$red"
glyph secenable 16 15 -stroke "$ink" -fill "$blue" -draw "$front" -fill "$pale" -draw "$top" \
  -fill "$deep" -draw "$side" -stroke "$plane" -strokewidth 2 -draw 'line 0,9 15,9'
glyph seclist 16 15 -stroke "$ink" -fill "$white" -draw 'rectangle 0,3 15,11' -fill "$ink" \
  -draw 'polygon 10,6 14,6 12,9' -stroke "$plane" -draw 'line 3,5 3,9'
glyph secslider 16 15 -stroke "$grey" -draw 'line 0,7 15,7' -stroke "$ink" -fill "$pale" \
  -draw 'rectangle 6,3 9,11'
glyph secedit 16 15 -stroke "$ink" -fill "$white" -draw 'rectangle 0,3 15,11' -draw 'line 3,5 3,9' \
  -draw 'line 2,5 4,5' -draw 'line 2,9 4,9'
glyph secview 16 15 -stroke "$plane" -fill "$pale" -draw 'rectangle 1,1 14,13' -stroke "$ink" \
  -fill "$white" -draw 'ellipse 7,7 5,3 0,360' -fill "$ink" -draw 'circle 7,7 7,6'
# The six sides: the plane on that side of the box, an arrow into it.
secbox=(-stroke "$ink" -fill "$blue" -draw 'rectangle 5,5 10,10')
glyph sectop 16 15 "${secbox[@]}" -stroke "$plane" -strokewidth 2 -draw 'line 1,1 14,1' -strokewidth 1 \
  -fill "$plane" -draw 'polygon 6,2 9,2 7,4'
glyph secbottom 16 15 "${secbox[@]}" -stroke "$plane" -strokewidth 2 -draw 'line 1,13 14,13' -strokewidth 1 \
  -fill "$plane" -draw 'polygon 6,12 9,12 7,11'
glyph secleft 16 15 "${secbox[@]}" -stroke "$plane" -strokewidth 2 -draw 'line 1,1 1,13' -strokewidth 1 \
  -fill "$plane" -draw 'polygon 2,6 2,9 4,7'
glyph secright 16 15 "${secbox[@]}" -stroke "$plane" -strokewidth 2 -draw 'line 14,1 14,13' -strokewidth 1 \
  -fill "$plane" -draw 'polygon 13,6 13,9 11,7'
glyph secfront 16 15 -stroke "$ink" -fill "$blue" -draw "$front" -fill "$pale" -draw "$top" \
  -fill "$deep" -draw "$side" -stroke "$plane" -fill none -strokewidth 2 -draw 'rectangle 1,6 9,14'
glyph secback 16 15 -stroke "$plane" -fill none -strokewidth 2 -draw 'rectangle 6,0 14,8' -strokewidth 1 \
  -stroke "$ink" -fill "$blue" -draw "$front" -fill "$pale" -draw "$top" -fill "$deep" -draw "$side"
glyph seclink 16 15 -stroke "$plane" -draw 'line 2,1 2,13' -draw 'line 13,1 13,13' -fill none \
  -stroke "$blue" -strokewidth 2 -draw 'roundrectangle 3,5 8,9 2,2' -stroke "$deep" \
  -draw 'roundrectangle 7,5 12,9 2,2'
glyph secdelete 16 15 -stroke "$plane" -strokewidth 2 -draw 'line 1,7 14,7' -stroke "$ink" \
  -draw 'line 4,2 11,12' -draw 'line 11,2 4,12'
glyph secfit 16 15 -stroke "$ink" -fill "$amber" -draw 'rectangle 5,5 10,10' -fill none \
  -draw 'polyline 1,4 1,1 4,1' -draw 'polyline 11,1 14,1 14,4' -draw 'polyline 1,10 1,13 4,13' \
  -draw 'polyline 11,13 14,13 14,10' -stroke "$plane" -draw 'line 3,7 12,7'
strip 13042 secenable seclist secslider secedit secview sectop secbottom secfront secback secleft secright \
  seclink secdelete secfit
# --- Measuring (toolbar 13130) -----------------------------------------
# Two crosses joined by a line, a fan from one point, a chain, pairs, an
# angle, a filled area; clear is an eraser over a line, transform an arrow
# that moves the box by the measured line.
glyph m_p2p 16 15 -stroke "$blue" -draw 'line 3,11 12,3' -stroke "$ink" -draw 'line 1,11 5,11' \
  -draw 'line 3,9 3,13' -draw 'line 10,3 14,3' -draw 'line 12,1 12,5'
glyph m_p2many 16 15 -stroke "$blue" -draw 'line 2,12 13,2' -draw 'line 2,12 14,8' -draw 'line 2,12 7,1' \
  -stroke "$ink" -draw 'line 0,12 4,12' -draw 'line 2,10 2,14'
glyph m_chain 16 15 -stroke "$blue" -fill none -draw 'polyline 1,12 5,4 10,10 14,2' -stroke "$ink" \
  -draw 'point 1,12' -draw 'point 5,4' -draw 'point 10,10' -draw 'point 14,2'
glyph m_pairs 16 15 -stroke "$blue" -draw 'line 1,4 7,4' -draw 'line 8,11 14,11' -stroke "$ink" \
  -draw 'line 1,2 1,6' -draw 'line 7,2 7,6' -draw 'line 8,9 8,13' -draw 'line 14,9 14,13' \
  -stroke "$green" -draw 'line 5,8 10,8' -draw 'line 7,6 7,10'
glyph m_angle 16 15 -stroke "$blue" -draw 'line 2,13 14,13' -draw 'line 2,13 11,2' -fill none \
  -stroke "$amber" -draw 'arc -5,6 9,20 -52,0'
glyph m_area 16 15 -stroke "$ink" -fill "$pale" -draw 'polygon 1,12 4,2 13,4 14,13'
glyph m_clear 16 15 -stroke "$blue" -draw 'line 1,12 14,12' -stroke "$ink" -fill "$red" \
  -draw 'polygon 4,8 9,3 13,7 8,12' -fill "$white" -draw 'polygon 4,8 6,6 10,10 8,12'
glyph m_move 16 15 -stroke "$ink" -fill "$light" -draw 'rectangle 1,8 6,13' -fill "$blue" -draw 'rectangle 9,1 14,6' \
  -stroke "$green" -draw 'line 5,9 10,5' -fill "$green" -draw 'polygon 11,4 8,4 11,7'
strip 13130 m_p2p m_p2many m_chain m_pairs m_angle m_area m_clear m_move
# --- Redlining (toolbar 13121, tag bitmap 13158 and its mask 13157) -----
# The marks in red over a pale sheet: a pen's stroke, a line, an ellipse,
# a cloud, a line string, a tag, a letter and an eraser.
glyph r_pen 16 15 -stroke "$red" -fill none -draw 'polyline 1,12 4,9 6,11 9,6 11,8' -stroke "$ink" \
  -fill "$amber" -draw 'polygon 10,6 14,2 15,3 11,7'
glyph r_line 16 15 -stroke "$red" -strokewidth 2 -draw 'line 2,12 13,2'
glyph r_ellipse 16 15 -stroke "$red" -fill none -draw 'ellipse 7,7 6,4 0,360'
glyph r_cloud 16 15 -stroke "$red" -fill none -draw 'arc 1,4 7,10 90,270' -draw 'arc 3,1 9,7 180,360' \
  -draw 'arc 7,1 13,7 180,360' -draw 'arc 9,4 15,10 270,450' -draw 'arc 5,8 11,14 0,180'
glyph r_string 16 15 -stroke "$red" -fill none -draw 'polyline 1,3 5,11 10,4 14,12'
glyph r_tag 16 15 -stroke "$ink" -fill "$red" -draw 'polygon 1,7 5,3 14,3 14,11 5,11' \
  -fill "$white" -draw 'circle 5,7 5,6'
glyph r_text 16 15 -stroke "$red" -strokewidth 2 -draw 'line 2,2 13,2' -draw 'line 7,2 7,13'
glyph r_erase 16 15 -stroke "$ink" -fill "$pale" -draw 'polygon 2,9 8,3 13,8 7,14' -fill "$white" \
  -draw 'polygon 2,9 5,6 10,11 7,14' -stroke "$red" -draw 'line 9,13 15,13'
strip 13121 r_pen r_line r_ellipse r_cloud r_string r_tag r_text r_erase
glyph r_tagimage 16 17 -stroke "$ink" -fill "$red" -draw 'polygon 1,8 5,3 14,3 14,13 5,13' \
  -fill "$white" -draw 'circle 5,8 5,7'
strip 13158 r_tagimage
mask 13157 13158
# --- Collaboration (toolbar 13156) -------------------------------------
# Join: two heads side by side; drive: a steering wheel; refresh: a
# circling arrow.
glyph join 16 15 -stroke "$ink" -fill "$pale" -draw 'circle 5,5 5,2' -draw 'roundrectangle 1,9 9,14 2,2' \
  -fill "$blue" -draw 'circle 11,5 11,2' -draw 'roundrectangle 7,9 15,14 2,2'
glyph drive 16 15 -fill none -stroke "$deep" -strokewidth 2 -draw 'circle 8,7 8,1' -strokewidth 1 \
  -fill "$blue" -draw 'circle 8,7 8,5' -draw 'line 2,7 6,7' -draw 'line 10,7 14,7' -draw 'line 8,9 8,13'
glyph refresh 16 15 -fill none -stroke "$green" -strokewidth 2 -draw 'arc 2,2 13,13 20,320' \
  -fill "$green" -stroke none -draw 'polygon 10,0 15,4 9,6'
strip 13156 join drive refresh

# --- Animation (toolbar 13073) ----------------------------------------
# Tape-deck marks in the ink colour, record in red; three pictures stand for
# the time slider, the time edit and the animation list, whose places the
# bar's own controls take.
glyph anrewind 16 15 -stroke "$ink" -fill "$ink" -draw 'rectangle 2,3 3,11' -draw 'polygon 13,3 13,11 4,7'
glyph anstepback 16 15 -stroke "$ink" -fill "$ink" -draw 'polygon 9,3 9,11 3,7' -draw 'rectangle 11,3 12,11'
glyph anreverse 16 15 -stroke "$ink" -fill "$green" -draw 'polygon 12,2 12,12 3,7'
glyph anstop 16 15 -stroke "$ink" -fill "$ink" -draw 'rectangle 3,3 12,11'
glyph anpause 16 15 -stroke "$ink" -fill "$ink" -draw 'rectangle 3,3 6,11' -draw 'rectangle 9,3 12,11'
glyph anplay 16 15 -stroke "$ink" -fill "$green" -draw 'polygon 3,2 3,12 12,7'
glyph anstepfwd 16 15 -stroke "$ink" -fill "$ink" -draw 'rectangle 3,3 4,11' -draw 'polygon 6,3 6,11 12,7'
glyph anffwd 16 15 -stroke "$ink" -fill "$ink" -draw 'polygon 2,3 2,11 11,7' -draw 'rectangle 12,3 13,11'
glyph anrecord 16 15 -antialias -stroke "$ink" -fill "$red" -draw 'circle 7.5,7 7.5,2.5'
glyph anslider 16 15 -stroke "$grey" -draw 'line 0,7 15,7' -stroke "$ink" -fill "$pale" \
  -draw 'rectangle 6,3 9,11'
glyph anedit 16 15 -stroke "$ink" -fill "$white" -draw 'rectangle 0,3 15,11' -draw 'line 3,5 3,9'
glyph anlist 16 15 -stroke "$ink" -fill "$white" -draw 'rectangle 0,3 15,11' -fill "$ink" \
  -draw 'polygon 10,6 14,6 12,9'
strip 13073 anrewind anstepback anreverse anstop anpause anplay anstepfwd anffwd anrecord anslider anedit anlist

# --- Status bar progress panes (bitmap 103, 20 x 10) -------------------
# In threes: idle, running, cut short or remote; first the first download
# channel (an arrow into a tray), then the rendering (a picture frame),
# then the second download channel (the arrow with a second stroke).
download() { # FILE COLOUR [SECOND]
  local extra=()
  [ -z "${3:-}" ] || extra=(-draw 'line 13,1 13,5')
  glyph "$1" 20 10 -stroke "$ink" -draw 'polyline 4,5 4,8 14,8 14,5' -stroke "$2" -strokewidth 2 \
    -draw 'line 9,0 9,4' -strokewidth 1 -fill "$2" -draw 'polygon 6,4 12,4 9,7' -stroke "$ink" "${extra[@]}"
}
render() { # FILE COLOUR
  glyph "$1" 20 10 -stroke "$ink" -fill "$white" -draw 'rectangle 4,0 15,8' -stroke none -fill "$2" \
    -draw 'polygon 5,7 9,2 12,5 14,3 14,7'
}
download dl1_idle "$grey"
download dl1_run "$green"
download dl1_far "$amber"
render ren_idle "$grey"
render ren_run "$green"
render ren_cut "$amber"
download dl2_idle "$grey" 2
download dl2_run "$green" 2
download dl2_far "$amber" 2
strip 103 dl1_idle dl1_run dl1_far ren_idle ren_run ren_cut dl2_idle dl2_run dl2_far

# --- Saved viewpoints (bitmaps 13050 and mask 13051) -------------------
# Perspective view, orthographic view, animation, cut, folder.
glyph vp_persp 16 15 -stroke "$ink" -fill "$blue" -draw 'rectangle 1,4 9,11' \
  -fill "$pale" -draw 'polygon 9,7 14,3 14,12 9,8'
glyph vp_ortho 16 15 -stroke "$ink" -fill "$green" -draw 'rectangle 1,4 9,11' \
  -fill "$pale" -draw 'rectangle 10,5 14,10'
glyph vp_anim 16 15 -stroke "$ink" -fill "$amber" -draw 'rectangle 2,0 13,14' -fill "$white" \
  -draw 'rectangle 5,2 10,6' -draw 'rectangle 5,8 10,12' -stroke none -fill "$ink" \
  -draw 'point 3,2' -draw 'point 3,5' -draw 'point 3,8' -draw 'point 3,11' \
  -draw 'point 12,2' -draw 'point 12,5' -draw 'point 12,8' -draw 'point 12,11'
glyph vp_cut 16 15 -stroke "$ink" -fill "$blue" -draw "$front" -fill "$pale" -draw "$top" -fill "$deep" \
  -draw "$side" -stroke "$red" -strokewidth 2 -draw 'line 0,14 15,0'
glyph vp_folder 16 15 -stroke '#7a5a14' -fill "$amber" -draw 'rectangle 1,2 6,4' -draw 'rectangle 1,4 14,12'
strip 13050 vp_persp vp_ortho vp_anim vp_cut vp_folder
mask 13051 13050

# --- Drag images (bitmaps 13107 and mask 13108) ------------------------
# One item, several items, the no-drop mark shown outside the list, and the
# mark of a copy.
glyph drag_one 16 15 -stroke "$ink" -fill "$pale" -draw 'rectangle 3,2 12,12'
glyph drag_many 16 15 -stroke "$ink" -fill "$light" -draw 'rectangle 6,0 15,9' -fill "$pale" \
  -draw 'rectangle 3,2 12,11' -fill "$blue" -draw 'rectangle 0,5 9,14'
glyph drag_none 16 15 -antialias -stroke "$red" -strokewidth 2 -fill none -draw 'circle 7.5,7 7.5,1.5' \
  -draw 'line 3.5,3 11.5,11'
glyph drag_copy 16 15 -stroke "$ink" -fill "$white" -draw 'rectangle 2,1 13,13' -stroke "$green" -fill "$green" \
  -draw 'rectangle 7,3 8,11' -draw 'rectangle 4,6 11,7'
strip 13107 drag_one drag_many drag_none drag_copy
mask 13108 13107

# --- Hyperlink label icon (bitmaps 13116 and mask 13117, 16 x 16) ------
glyph link_icon 16 16 -fill none -stroke "$blue" -strokewidth 2 -draw 'roundrectangle 1,5 9,10 2,2' \
  -stroke "$deep" -draw 'roundrectangle 6,5 14,10 2,2'
strip 13116 link_icon
mask 13117 13116

echo "make-icons: wrote the strips to $out"
