#!/usr/bin/env bash
# Takes the pictures of the layout guide again, from the examples, without a display.
# Run from anywhere; BUILD_DIR (default build) names the build folder of the repository.
set -euo pipefail
cd "$(dirname "$0")/../.."
preview="${BUILD_DIR:-build}/bin/tavrik-preview"
examples=docs/guide/examples
export QT_QPA_PLATFORM=offscreen

shoot() {  # NAME WxH
    local data=()
    [[ -f "$examples/data/$1.xml" ]] && data=(--data "$examples/data/$1.xml")
    "$preview" "$examples/$1.xml" "${data[@]}" --screenshot "docs/guide/$1.png" --size "$2"
}

shoot text 640x300
shoot packed-ascii 640x240
shoot static-text 640x220
shoot caption 640x280
shoot combo-box 640x240
shoot option 640x260
shoot bit-enumerated 640x280
shoot button 640x200
shoot image 640x240
shoot ip-address 640x240
shoot single-column 640x340
shoot double-column 900x280
shoot dummy 640x280
# The tabbed container is behind a child entry: the script selects it, then takes the picture.
"$preview" "$examples/navigation.xml" --data "$examples/data/navigation.xml" --size 800x320 \
    --script "$examples/navigation.script"
