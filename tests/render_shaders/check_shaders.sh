#!/bin/sh
# Every shader compiles as GLSL 3.30 core and as GLSL ES 3.00, checked by glslangValidator
# (the reference front end) on the files write_shaders produced. Skipped without the validator.
set -eu
writer=$1
dir=$2
if ! command -v glslangValidator >/dev/null 2>&1; then
  echo "glslangValidator is not installed (tools/setup installs glslang-tools): skipped"
  exit 77
fi
rm -rf "$dir"
"$writer" "$dir"
count=0
for file in "$dir"/*.vert "$dir"/*.frag; do
  case "$file" in
    *.core.*) want="#version 330 core" ;;
    *.es.*) want="#version 300 es" ;;
    *) echo "unexpected file $file"; exit 1 ;;
  esac
  # The version line decides what the validator checks against, so it must be the one meant.
  head -n 1 "$file" | grep -qx "$want" || { echo "$file does not start with '$want'"; exit 1; }
  glslangValidator "$file" > "$file.log" 2>&1 || { cat "$file.log"; echo "FAILED: $file"; exit 1; }
  count=$((count + 1))
done
[ "$count" -ge 4 ] || { echo "only $count shader files"; exit 1; }
echo "$count shaders compile"
