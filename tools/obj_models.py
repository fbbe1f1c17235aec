"""Props for the places from a Debian package of free 3D models, turned into binary glTF.

The sound content step (tools/sound_library.py) takes these too: `manifest` writes a row for each
model below (its licence read from the package's copyright file and confirmed by the model's own
licence file), `build` converts each OBJ to a GLB under OUT/models/library/. Only positions and
faces are kept: the game draws a prop in one colour with flat shading, so materials, texture
coordinates and normals are dropped (the manifest's "changed" says so).
"""

import json
import re
import struct
import zipfile

PACKAGE = "sweethome3d-furniture"
ARCHIVE = "/usr/share/sweethome3d/furniture/BlendSwap-CC-0.sh3f"
COPYRIGHT = "/usr/share/doc/sweethome3d-furniture/copyright"
# The copyright file names this library's files under this folder.
COPYRIGHT_PREFIX = "BlendSwap-CC-0/"
ARCHIVE_PREFIX = "blendswap-cc-0/"
CHANGED = "converted OBJ to GLB: positions and faces only (materials, texture coordinates and normals dropped)"

# Our file (under models/library/) -> the model's folder and OBJ in the package's library.
MODELS = {
    "crate.glb": "crate/crate.obj",
    "rock.glb": "rock1/rock1.obj",
}


def model_licence_text(archive, member):
    """The model's own licence file (plain text or the page it was published with), as text."""
    folder = member.rsplit("/", 1)[0] + "/"
    names = [n for n in archive.namelist() if n.startswith(ARCHIVE_PREFIX + folder) and "licen" in n.lower()]
    text = " ".join(archive.read(n).decode("utf-8", "replace") for n in names)
    return re.sub(r"\s+", " ", re.sub(r"<[^>]+>", " ", text))


def model_author(archive, member):
    """The creator the library's catalogue names for the model."""
    catalogue = archive.read("PluginFurnitureCatalog.properties").decode("latin-1")
    entry = re.search(r"^model#(\d+)=/%s%s$" % (re.escape(ARCHIVE_PREFIX), re.escape(member)), catalogue, re.M)
    if not entry:
        return None
    creator = re.search(r"^creator#%s=(.*)$" % entry.group(1), catalogue, re.M)
    return creator.group(1).strip() if creator else None


def obj_triangles(text):
    """The OBJ's vertices and its faces as triangles (fans for polygons); 1-based and negative
    indices resolved. Raises ValueError on an index outside the vertex list."""
    vertices, triangles = [], []
    for line in text.splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "v" and len(parts) >= 4:
            vertices.append(tuple(float(c) for c in parts[1:4]))
        elif parts[0] == "f" and len(parts) >= 4:
            corners = []
            for corner in parts[1:]:
                index = int(corner.split("/")[0])
                index = index - 1 if index > 0 else len(vertices) + index
                if not 0 <= index < len(vertices):
                    raise ValueError("face index %s outside %d vertices" % (corner, len(vertices)))
                corners.append(index)
            for k in range(1, len(corners) - 1):
                triangles.append((corners[0], corners[k], corners[k + 1]))
    return vertices, triangles


def glb(vertices, triangles):
    """A binary glTF of one mesh: float positions, 32-bit indices."""
    positions = b"".join(struct.pack("<3f", *v) for v in vertices)
    indices = b"".join(struct.pack("<3I", *t) for t in triangles)
    low = [min(v[i] for v in vertices) for i in range(3)]
    high = [max(v[i] for v in vertices) for i in range(3)]
    document = {
        "asset": {"version": "2.0", "generator": "tools/obj_models.py"},
        "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": len(vertices), "type": "VEC3",
                       "min": low, "max": high},
                      {"bufferView": 1, "componentType": 5125, "count": 3 * len(triangles), "type": "SCALAR"}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(positions)},
                        {"buffer": 0, "byteOffset": len(positions), "byteLength": len(indices)}],
        "buffers": [{"byteLength": len(positions) + len(indices)}]}
    text = json.dumps(document, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    binary = positions + indices
    binary += b"\0" * (-len(binary) % 4)
    return (b"glTF" + struct.pack("<II", 2, 12 + 8 + len(text) + 8 + len(binary)) +
            struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(binary), 0x004E4942) + binary)


def manifest_rows(version, licence_of_path, allowed):
    """One manifest row per model; exits with the reason when a licence is missing or not allowed."""
    import sys
    rows = []
    archive = zipfile.ZipFile(ARCHIVE)
    for name in sorted(MODELS):
        member = MODELS[name]
        found = licence_of_path(COPYRIGHT_PREFIX + member)
        if found is None:
            sys.exit("obj_models: %s names no licence for %s" % (COPYRIGHT, member))
        licence, holders = found
        licence = {"CC0": "CC0-1.0"}.get(licence, licence)
        if licence not in allowed:
            sys.exit("obj_models: %s is %s, which the game may not ship" % (member, licence))
        # The library's licence is the package's word; the model's own file must agree.
        if licence == "CC0-1.0" and "Creative Commons Zero" not in model_licence_text(archive, member):
            sys.exit("obj_models: the licence file beside %s does not say Creative Commons Zero" % member)
        author = model_author(archive, member)
        rows.append({"file": "models/library/" + name, "package": PACKAGE, "version": version,
                     "source": "BlendSwap-CC-0.sh3f: " + ARCHIVE_PREFIX + member,
                     # The model's creator; the library's compilers where the catalogue names none.
                     "author": author or "; ".join(holders), "licence": licence,
                     "changed": CHANGED})
    return rows


def build(rows, out_dir, write):
    """Converts each model row's OBJ into its GLB under out_dir with write(path, bytes)."""
    import os
    archive = zipfile.ZipFile(ARCHIVE)
    for row in rows:
        member = row["source"].split(": ", 1)[1]
        vertices, triangles = obj_triangles(archive.read(member).decode("utf-8", "replace"))
        target = os.path.join(out_dir, row["file"])
        os.makedirs(os.path.dirname(target), exist_ok=True)
        write(target, glb(vertices, triangles))
