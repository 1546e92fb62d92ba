"""Shared pieces of the model generators under tools/gen: small vector helpers, a triangle
mesh with smooth vertex normals and an optional first texture coordinate, a few low-poly
primitives, and the GLB writer.

Meshes wind counter-clockwise seen from outside (glTF's front face). Colours are given in
sRGB as authored; write_glb stores them linear (as glTF wants) in normalised bytes. A mesh
that has `uv` gets TEXCOORD_0. Nothing but the caller's data decides the bytes.
"""
import json
import math
import struct


# ---- small vector helpers -------------------------------------------------------------------

def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def unit(a):
    n = length(a)
    return mul(a, 1.0 / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def frame_for(axis):
    """Two unit vectors perpendicular to `axis` and to each other."""
    ref = (1.0, 0.0, 0.0) if abs(axis[0]) < 0.9 else (0.0, 1.0, 0.0)
    u = unit(cross(axis, ref))
    v = cross(axis, u)
    return u, v


# ---- meshes ---------------------------------------------------------------------------------

class Mesh:
    """Vertices with position, normal, sRGB colour and (when `with_uv`) a texture coordinate."""

    def __init__(self, with_uv=False):
        self.pos = []
        self.nrm = []
        self.col = []
        self.uv = [] if with_uv else None
        self.idx = []

    def vertex(self, p, n, c, uv=(0.0, 0.0)):
        self.pos.append(tuple(p))
        self.nrm.append(unit(n))
        self.col.append(tuple(c))
        if self.uv is not None:
            self.uv.append(tuple(uv))
        return len(self.pos) - 1

    def tri(self, i, j, k):
        # Counter-clockwise seen from outside: the corners' mean normal decides.
        a, b, c = self.pos[i], self.pos[j], self.pos[k]
        n = add(add(self.nrm[i], self.nrm[j]), self.nrm[k])
        if dot(cross(sub(b, a), sub(c, a)), n) < 0.0:
            j, k = k, j
        self.idx.extend((i, j, k))

    def grid(self, rows, cols, closed=True):
        """Triangles between consecutive rings of vertex indices (rows of `cols` each)."""
        for r in range(len(rows) - 1):
            for s in range(cols if closed else cols - 1):
                a, b = rows[r][s], rows[r][(s + 1) % cols]
                c, d = rows[r + 1][s], rows[r + 1][(s + 1) % cols]
                self.tri(a, c, d)
                self.tri(a, d, b)

    def fan(self, centre, ring):
        for s in range(len(ring)):
            self.tri(centre, ring[s], ring[(s + 1) % len(ring)])

    def empty(self):
        return not self.idx


def _weight_of(weight, p):
    return weight(p) if callable(weight) else weight


def ellipsoid(mesh, centre, radii, colour, seg=10, rings=6, weight=0.0, colour_of=None):
    """A closed ellipsoid. `weight` (a number or a function of the point) is stored as v;
    `colour_of(p, n)` may recolour single vertices."""
    top = None
    rows = []
    for r in range(1, rings):
        theta = math.pi * r / rings
        row = []
        for s in range(seg):
            phi = 2.0 * math.pi * s / seg
            d = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            p = add(centre, (d[0] * radii[0], d[1] * radii[1], d[2] * radii[2]))
            n = (d[0] / radii[0], d[1] / radii[1], d[2] / radii[2])
            c = colour_of(p, n) if colour_of else colour
            row.append(mesh.vertex(p, n, c, (0.0, _weight_of(weight, p))))
        rows.append(row)
    mesh.grid(rows, seg)
    pt = add(centre, (0.0, radii[1], 0.0))
    pb = add(centre, (0.0, -radii[1], 0.0))
    top = mesh.vertex(pt, (0, 1, 0), colour_of(pt, (0, 1, 0)) if colour_of else colour, (0.0, _weight_of(weight, pt)))
    bot = mesh.vertex(pb, (0, -1, 0), colour_of(pb, (0, -1, 0)) if colour_of else colour,
                      (0.0, _weight_of(weight, pb)))
    mesh.fan(top, rows[0])
    mesh.fan(bot, rows[-1])


def tube(mesh, points, radii, colour, sides=8, caps=True, weight=0.0, flat=(1.0, 1.0)):
    """A smooth tube through `points` with one radius per point (an elliptic section when
    `flat` scales the two cross axes), capped at both ends."""
    axis = unit(sub(points[-1], points[0]))
    u, v = frame_for(axis)
    rows = []
    for p, r in zip(points, radii):
        row = []
        for s in range(sides):
            a = 2.0 * math.pi * s / sides
            d = add(mul(u, math.cos(a) * flat[0]), mul(v, math.sin(a) * flat[1]))
            q = add(p, mul(d, r))
            nrm = add(mul(u, math.cos(a) / flat[0]), mul(v, math.sin(a) / flat[1]))
            row.append(mesh.vertex(q, nrm, colour, (0.0, _weight_of(weight, q))))
        rows.append(row)
    mesh.grid(rows, sides)
    if caps:
        for end, row, sign in ((points[0], rows[0], -1.0), (points[-1], rows[-1], 1.0)):
            along = unit(sub(points[-1], points[0]))
            c = mesh.vertex(end, mul(along, sign), colour, (0.0, _weight_of(weight, end)))
            ring = [mesh.vertex(mesh.pos[i], mul(along, sign), colour, (0.0, _weight_of(weight, mesh.pos[i])))
                    for i in row]
            mesh.fan(c, ring)


def box(mesh, centre, size, colour, weight=0.0):
    """An axis-aligned box with flat faces."""
    h = mul(size, 0.5)
    for axis in range(3):
        for sign in (-1.0, 1.0):
            n = [0.0, 0.0, 0.0]
            n[axis] = sign
            u = [0.0, 0.0, 0.0]
            w = [0.0, 0.0, 0.0]
            u[(axis + 1) % 3] = h[(axis + 1) % 3]
            w[(axis + 2) % 3] = h[(axis + 2) % 3]
            m = list(centre)
            m[axis] += sign * h[axis]
            corners = [add(add(m, mul(u, a)), mul(w, b)) for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
            ids = [mesh.vertex(p, n, colour, (0.0, _weight_of(weight, p))) for p in corners]
            mesh.tri(ids[0], ids[1], ids[2])
            mesh.tri(ids[0], ids[2], ids[3])


def patch(mesh, centre, normal, rx, ry, colour, sides=8, weight=0.0, up=(0.0, 1.0, 0.0)):
    """A flat ellipse facing `normal`: rx across, ry along `up`."""
    n = unit(normal)
    across = unit(cross(up, n))
    along = unit(cross(n, across))
    c = mesh.vertex(centre, n, colour, (0.0, _weight_of(weight, centre)))
    ring = []
    for s in range(sides):
        a = 2.0 * math.pi * s / sides
        p = add(centre, add(mul(across, math.cos(a) * rx), mul(along, math.sin(a) * ry)))
        ring.append(mesh.vertex(p, n, colour, (0.0, _weight_of(weight, p))))
    mesh.fan(c, ring)


# ---- GLB writing ----------------------------------------------------------------------------

class Node:
    """A named node with an optional mesh, translation and children."""

    def __init__(self, name, mesh=None, translation=None, children=None):
        self.name = name
        self.mesh = mesh
        self.translation = translation
        self.children = children or []


def write_glb(path, roots, generator, material="skin", roughness=0.8):
    """Writes the scene of `roots` (Node objects, or (name, mesh) pairs for mesh nodes at the
    root) to `path`. Nodes are numbered in tree order; meshes in the order of their nodes."""
    blob = bytearray()
    views = []
    accessors = []

    def push(data, target):
        while len(blob) % 4:
            blob.append(0)
        offset = len(blob)
        blob.extend(data)
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(data), "target": target})
        return len(views) - 1

    gltf_meshes = []
    nodes = []

    def add_mesh(name, mesh):
        n = len(mesh.pos)
        pos = b"".join(struct.pack("<3f", *p) for p in mesh.pos)
        nrm = b"".join(struct.pack("<3f", *v) for v in mesh.nrm)
        # Colours as normalised bytes (linear): a quarter of the floats' size.
        col = b"".join(struct.pack("<4B", *(round(255 * min(max(x, 0.0), 1.0)) for x in (
            *(srgb_to_linear(x) for x in c[:3]), c[3] if len(c) > 3 else 1.0))) for c in mesh.col)
        big = n > 65535
        idx = b"".join(struct.pack("<I" if big else "<H", i) for i in mesh.idx)
        lo = [min(p[k] for p in mesh.pos) for k in range(3)]
        hi = [max(p[k] for p in mesh.pos) for k in range(3)]
        a_pos = len(accessors)
        accessors.append({"bufferView": push(pos, 34962), "componentType": 5126, "count": n, "type": "VEC3",
                          "min": lo, "max": hi})
        accessors.append({"bufferView": push(nrm, 34962), "componentType": 5126, "count": n, "type": "VEC3"})
        accessors.append({"bufferView": push(col, 34962), "componentType": 5121, "normalized": True, "count": n,
                          "type": "VEC4"})
        attributes = {"POSITION": a_pos, "NORMAL": a_pos + 1, "COLOR_0": a_pos + 2}
        if getattr(mesh, "uv", None) is not None:
            uv = b"".join(struct.pack("<2f", *t) for t in mesh.uv)
            attributes["TEXCOORD_0"] = len(accessors)
            accessors.append({"bufferView": push(uv, 34962), "componentType": 5126, "count": n, "type": "VEC2"})
        a_idx = len(accessors)
        accessors.append({"bufferView": push(idx, 34963), "componentType": 5125 if big else 5123,
                          "count": len(mesh.idx), "type": "SCALAR"})
        gltf_meshes.append({"name": name, "primitives": [{
            "attributes": attributes, "indices": a_idx, "material": 0}]})
        return len(gltf_meshes) - 1

    def add_node(node):
        if not isinstance(node, Node):
            node = Node(node[0], node[1])
        entry = {"name": node.name}
        index = len(nodes)
        nodes.append(entry)
        if node.mesh is not None and node.mesh.idx:
            entry["mesh"] = add_mesh(node.name, node.mesh)
        if node.translation is not None:
            entry["translation"] = [float(x) for x in node.translation]
        if node.children:
            entry["children"] = [add_node(child) for child in node.children]
        return index

    scene_nodes = [add_node(root) for root in roots]
    while len(blob) % 4:
        blob.append(0)
    doc = {
        "asset": {"version": "2.0", "generator": generator},
        "scene": 0,
        "scenes": [{"nodes": scene_nodes}],
        "nodes": nodes,
        "meshes": gltf_meshes,
        "materials": [{"name": material, "pbrMetallicRoughness": {
            "baseColorFactor": [1.0, 1.0, 1.0, 1.0], "metallicFactor": 0.0, "roughnessFactor": roughness}}],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob)}],
    }
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode("utf-8")
    while len(text) % 4:
        text += b" "
    total = 12 + 8 + len(text) + 8 + len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<I4s", len(text), b"JSON"))
        f.write(text)
        f.write(struct.pack("<I4s", len(blob), b"BIN\0"))
        f.write(bytes(blob))
