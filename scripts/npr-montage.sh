#!/usr/bin/env bash
# Pictures a person looks at: the sample plant as tkrender renders it with
# each non-photorealistic shader on the whole plant (a tkscript run gives
# the review the material), and in each of the twelve sketch styles over a
# white background, labelled, as two montages (npr-shaders.png and
# sketch-styles.png) in the folder given (build/release/artifacts by
# default). Uses the release tree's programs.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bin="$root/build/release/bin"
out="${1:-$root/build/release/artifacts}"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The programs' settings and kit state in the folder of this run.
export XDG_CONFIG_HOME="$work" XDG_STATE_HOME="$work" XDG_CACHE_HOME="$work" TK_MACHINE_CONFIG="$work"
"$bin/tkplant" --triangles 2000 "$work/plant.tkd" >/dev/null
size=320x240

# Each shader with its slot: 0 colour, 1 reflectance.
shaders=("1:phong cartoon" "1:phong cartoon 3" "1:technical" "1:3band mphong"
  "0:npr blue marble" "0:npr simple wood" "0:z colour")
args=(-label "plain" "$work/plain.jpg")
"$bin/tkrender" --rendered --size "$size" "$work/plant.tkd" "$work/plain.jpg" >/dev/null
i=0
for entry in "${shaders[@]}"; do
  kind=${entry%%:*} name=${entry#*:}
  slot=$([[ $kind == 0 ]] && echo ColorShader || echo ReflectanceShader)
  cat >"$work/make.lua" <<EOF
local v = m_state:Plugins():Item(1)
local m = v:CreateMaterial()
m.name = 'Drawn'
m.$slot = v:CreateShader($kind, '$name')
v:UserMaterials():Add(m)
local plant = m_state:ObjectFactory(17)
plant.ArrayData = {1}
v:MaterialMappings():AddMapping('Drawn', plant, false)
EOF
  "$bin/tkscript" "$work/plant.tkd" "$work/make.lua" --save "$work/shader-$i.tkd" >/dev/null
  "$bin/tkrender" --rendered --size "$size" "$work/shader-$i.tkd" "$work/shader-$i.jpg" >/dev/null
  args+=(-label "$name" "$work/shader-$i.jpg")
  i=$((i + 1))
done
montage "${args[@]}" -tile 4x -geometry +4+4 "$out/npr-shaders.png"

cat >"$work/paper.lua" <<'EOF'
local v = m_state:Plugins():Item(1)
local bg = v:CreateShader(6, 'plain')
bg:Arguments():Item('colour').value = {1, 1, 1}
v:SetBackgroundShader(bg)
EOF
"$bin/tkscript" "$work/plant.tkd" "$work/paper.lua" --save "$work/paper.tkd" >/dev/null
args=()
for style in colour-wash mosaic cartoon ink-print soft-pencil contour lines-and-shadow oil-painting \
  rough-pencil hatch stipple hand-drawn; do
  "$bin/tkrender" --rendered --renderer "sketch:$style" --size "$size" "$work/paper.tkd" "$work/$style.jpg" >/dev/null
  args+=(-label "$style" "$work/$style.jpg")
done
montage "${args[@]}" -tile 4x -geometry +4+4 "$out/sketch-styles.png"
echo "npr-montage: wrote $out/npr-shaders.png and $out/sketch-styles.png"
