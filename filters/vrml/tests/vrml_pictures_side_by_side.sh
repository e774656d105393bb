#!/bin/bash
# Pictures of every VRML model of the corpus to look at side by side, one sheet a model in OUT_DIR:
# ours (lumenrender, the viewer's first view of the model), Coin3D's (vrml_coin_render, turned by the
# viewer's first view), and view3dscene's screenshot (the file's own viewpoint, in an X server of
# xvfb-run). A peer that cannot read a file leaves its place empty. Not a test: for a person to look at.
# usage: vrml_pictures_side_by_side.sh BUILD_DIR CORPUS_DIR OUT_DIR
set -u
build=$(readlink -f "$1")
corpus=$(readlink -f "$2")
mkdir -p "$3"
out=$(readlink -f "$3")
for tool in montage xvfb-run; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for file in "$corpus"/vrml1/*.wrl* "$corpus"/vrml97/*.[wW][rR][lL]*; do
  name=$(basename "$file")
  name=${name%%.*}
  pictures=()
  mkdir -p "$work/$name"
  if "$build/bin/lumenrender" "$file" --out "$work/$name" >/dev/null 2>&1; then
    pictures+=("$(ls "$work/$name"/*.png | head -1)")
  fi
  # The viewer's first view turns the model by 305, 335 and 340 degrees about x, y and z.
  if "$build/bin/vrml_coin_render" "$file" "$work/$name/coin.ppm" 800 600 305 335 340 >/dev/null 2>&1; then
    pictures+=("$work/$name/coin.ppm")
  fi
  if command -v view3dscene >/dev/null &&
     timeout 60 xvfb-run -a -s "-screen 0 1280x900x24" view3dscene "$file" --screenshot 0 "$work/$name/view3dscene.png" \
       >/dev/null 2>&1; then
    pictures+=("$work/$name/view3dscene.png")
  fi
  [ "${#pictures[@]}" -gt 0 ] || { echo "$name: no picture"; continue; }
  montage -label '%f' "${pictures[@]}" -tile "${#pictures[@]}x1" -geometry 500x375+2+2 "$out/$name.png"
  echo "$out/$name.png"
done
