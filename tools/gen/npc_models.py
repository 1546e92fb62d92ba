#!/usr/bin/env python3
"""Writes models/npc_<kind>.glb: the neighbours' bodies, low-poly and readable at street
distance, for the figure builder (game/world/npc_builder.h).

People: grandpa (seated on his bench, flat cap, white moustache, a cane), tolya (a sailor's
striped vest, black moustache), vitka (a boy in a red T-shirt and shorts), kiosk (the kvass
seller in a white coat and cap, hands on her counter), owner (the garden's owner in a red
headscarf, leaning on her pickets), watchman (tall, quilted jacket and peaked cap); critters:
dog (Полкан, tail in the arm slot) and goose (wings, modelled spread, in the arm slot).
Each stands at its origin facing +z, made for the right-hand side of the street.

Node names are "label__slot__tag": slot "pt" marks a point (neck, shoulder, hand, face,
mouth, eyes, top, chain), slot "head" and "arm" meshes move with those pivots, and the tag
picks how the shader draws them (skin, eye, iris, lid, mouth, stripes, quilt, prop, cloth).
In head meshes the first texture coordinate's v is the jaw weight (1 drops with the open
mouth), in lids the fold weight and in irises the follow weight (both 1).
Usage: npc_models.py OUTPUT_DIR
"""
import math
import os
import sys

from glb_kit import Mesh, Node, add, box, ellipsoid, mul, patch, tube, unit, write_glb

GENERATOR = "buryanoboy tools/gen/npc_models.py"

SKIN = (0.9, 0.68, 0.54)
SKIN_OLD = (0.86, 0.64, 0.52)
SKIN_TAN = (0.8, 0.56, 0.4)
LIPS = (0.62, 0.26, 0.24)
LIPS_RED = (0.78, 0.12, 0.16)
EYE_WHITE = (0.95, 0.95, 0.92)
IRIS = (0.16, 0.12, 0.1)
SHOE = (0.16, 0.13, 0.11)


class Figure:
    def __init__(self, kind):
        self.kind = kind
        self.children = []

    def mesh(self, label, slot, tag, mesh):
        if not mesh.empty():
            self.children.append(Node("%s__%s__%s" % (label, slot, tag), mesh))

    def point(self, tag, p):
        self.children.append(Node("%s__pt__%s" % (tag, tag), translation=p))

    def write(self, out_dir):
        write_glb(os.path.join(out_dir, "npc_%s.glb" % self.kind), [Node("npc_" + self.kind, children=self.children)],
                  GENERATOR, material="npc")


def new():
    return Mesh(with_uv=True)


# ---- people ---------------------------------------------------------------------------------

def face(fig, hc, r, skin, look):
    """Head, face and its points around the head centre hc with radii r."""
    mouth_y = hc[1] - 0.5 * r[1]
    mouth = (0.0, mouth_y, hc[2] + 0.9 * r[2])

    def jaw(p):
        below = min(max((mouth_y - p[1]) / 0.035, 0.0), 1.0)
        front = min(max((p[2] - hc[2]) / (0.45 * r[2]), 0.0), 1.0)
        return below * front

    head = new()
    ellipsoid(head, hc, r, skin, seg=12, rings=8, weight=jaw)
    ellipsoid(head, add(hc, (0.0, -0.08 * r[1], 0.98 * r[2])), (0.016, 0.024, 0.022), skin, seg=6, rings=4)
    for x in (-1.0, 1.0):
        ellipsoid(head, add(hc, (x * 0.98 * r[0], 0.0, -0.05 * r[2])), (0.014, 0.03, 0.02), skin, seg=6, rings=4)
    cheek = look.get("cheeks")
    if cheek:
        for x in (-1.0, 1.0):
            patch(head, add(hc, (x * 0.5 * r[0], -0.28 * r[1], 0.86 * r[2])), (x * 0.5, -0.1, 1.0), 0.016, 0.011,
                  cheek, sides=6)
    fig.mesh("head", "head", "skin", head)

    eye_y = hc[1] + 0.08 * r[1]
    whites, irises, lids, brows = new(), new(), new(), new()
    size = look.get("eye", 0.017)
    for x in (-1.0, 1.0):
        ex = x * 0.4 * r[0]
        ez = hc[2] + r[2] * math.sqrt(max(0.0, 1.0 - (0.4 ** 2) - (0.08 ** 2))) + 0.002
        n = unit((x * 0.35, 0.05, 1.0))
        at = (ex, eye_y, ez)
        patch(whites, at, n, size, size * 0.8, EYE_WHITE, sides=8)
        patch(irises, add(at, mul(n, 0.0015)), n, size * 0.55, size * 0.6, look.get("iris", IRIS), sides=6,
              weight=1.0)
        patch(lids, add(at, mul(n, 0.003)), n, size * 1.15, size * 0.95, look.get("lid", skin), sides=8, weight=1.0)
        brow = add(at, (0.0, size * 1.45, -0.002))
        ellipsoid(brows, brow, (size * 1.2, size * 0.32, 0.008), look.get("brow", (0.3, 0.22, 0.16)), seg=6, rings=3)
    fig.mesh("eyes", "head", "eye", whites)
    fig.mesh("irises", "head", "iris", irises)
    fig.mesh("lids", "head", "lid", lids)
    fig.mesh("brows", "head", "hair", brows)

    lips = new()
    mz = hc[2] + r[2] * 0.9
    patch(lips, (0.0, mouth_y, mz + 0.002), (0.0, -0.25, 1.0), look.get("mouth_w", 0.026), 0.006,
          look.get("lips", LIPS), sides=8, weight=lambda p: 1.0 if p[1] < mouth_y - 1e-4 else 0.35)
    fig.mesh("mouth", "head", "mouth", lips)
    if look.get("moustache"):
        m = new()
        ellipsoid(m, (0.0, mouth_y + 0.018, mz + 0.004), (0.034, 0.011, 0.012), look["moustache"], seg=8, rings=4)
        fig.mesh("moustache", "head", "hair", m)

    fig.point("face", (0.0, hc[1] - 0.1 * r[1], hc[2] + r[2] + 0.03))
    fig.point("mouth", mouth)
    fig.point("eyes", (0.0, eye_y, hc[2] + 0.6 * r[2]))


def limb(mesh, joints, radii, colour, sides=8):
    for i in range(len(joints) - 1):
        tube(mesh, [joints[i], joints[i + 1]], [radii[i], radii[i + 1]], colour, sides=sides)
    for j, r in zip(joints[1:-1], radii[1:-1]):
        ellipsoid(mesh, j, (r, r, r), colour, seg=sides, rings=4)


def arm_mesh(joints, sleeve, skin, sleeve_to=1, r=0.045, hand_r=0.042):
    """An arm through its joints (shoulder, elbow, wrist); the sleeve covers the first
    `sleeve_to` bones, skin the rest, and a hand hangs on at the wrist."""
    cloth, bare = new(), new()
    radii = [r * 1.05, r * 0.85, r * 0.7]
    for i in range(2):
        target = cloth if i < sleeve_to else bare
        tube(target, [joints[i], joints[i + 1]], [radii[i], radii[i + 1]], sleeve if i < sleeve_to else skin, sides=8)
    ellipsoid(cloth if sleeve_to >= 1 else bare, joints[0], (radii[0],) * 3, sleeve if sleeve_to >= 1 else skin,
              seg=8, rings=4)
    ellipsoid(cloth if sleeve_to >= 2 else bare, joints[1], (radii[1],) * 3, sleeve if sleeve_to >= 2 else skin,
              seg=8, rings=4)
    d = unit((joints[2][0] - joints[1][0], joints[2][1] - joints[1][1], joints[2][2] - joints[1][2]))
    hand_at = add(joints[2], mul(d, hand_r * 0.9))
    ellipsoid(bare, hand_at, (hand_r * 0.7, hand_r, hand_r * 0.85), skin, seg=8, rings=5)
    return cloth, bare, add(hand_at, mul(d, hand_r * 0.5))


def person(kind, p):
    fig = Figure(kind)
    skin = p.get("skin", SKIN)
    k = p["scale"]
    seated = p.get("seated", False)
    hip_y = p.get("hip_y", 0.52 * p["height"])
    hip_z = p.get("hip_z", 0.0)
    sh_y = p["shoulder_y"]
    sh_z = p.get("shoulder_z", 0.0)
    sw = p.get("shoulder_w", 0.19 * k)
    hr = p["head_r"]
    neck_y = sh_y + 0.03
    hc = (0.0, neck_y + 0.05 * k + hr[1], sh_z + 0.01)

    # Torso: rings from the hips to the shoulders.
    body = new()
    top = p["top"]
    rings = p["torso"]
    pts = [(0.0, hip_y + (sh_y + 0.02 - hip_y) * t, hip_z + (sh_z - hip_z) * t) for t, _, _ in rings]
    tube(body, pts, [rx for _, rx, _ in rings], top, sides=10, flat=(1.0, 1.0))
    fig.mesh("torso", "body", p.get("top_tag", "cloth"), rescale_z(body, pts, rings))
    neck = new()
    tube(neck, [(0.0, sh_y - 0.02, sh_z), (0.0, neck_y + 0.07 * k, sh_z + 0.005)], [0.045 * k, 0.042 * k], skin,
         sides=8)
    fig.mesh("neck", "body", "skin", neck)
    if p.get("collar"):
        c = new()
        tube(c, [(0.0, sh_y - 0.01, sh_z), (0.0, sh_y + 0.03, sh_z)], [0.075 * k, 0.07 * k], p["collar"], sides=10)
        fig.mesh("collar", "body", "cloth", c)

    # Legs and shoes.
    legs, bare_legs, shoes = new(), new(), new()
    for x in (-1.0, 1.0):
        lx = x * 0.085 * k
        if seated:
            knee = (lx * 1.15, hip_y + 0.04, hip_z + 0.42)
            ankle = (lx * 1.15, 0.09, knee[2] + 0.05)
            limb(legs, [(lx, hip_y, hip_z), knee, ankle], [0.075, 0.06, 0.045], p["legs"])
            ellipsoid(shoes, (ankle[0], 0.045, ankle[2] + 0.05), (0.045, 0.04, 0.1), p.get("shoes", SHOE), seg=8,
                      rings=4)
        else:
            knee = (lx, hip_y * 0.52, 0.015)
            ankle = (lx, 0.08, 0.0)
            cut = p.get("shorts")
            if cut:
                tube(legs, [(lx, hip_y, 0.0), (lx * 1.05, hip_y - cut, 0.01)], [0.075 * k, 0.07 * k], p["legs"],
                     sides=8)
                limb(bare_legs, [(lx * 1.05, hip_y - cut + 0.01, 0.01), knee, ankle], [0.048 * k, 0.045 * k, 0.035 * k],
                     skin)
            else:
                limb(legs, [(lx, hip_y, 0.0), knee, ankle], [0.07 * k, 0.055 * k, 0.045 * k], p["legs"])
            if p.get("socks"):
                s = new()
                tube(s, [(lx, 0.05, 0.0), (lx, 0.16 * k, 0.005)], [0.04 * k, 0.04 * k], p["socks"], sides=8)
                fig.mesh("sock%d" % (x > 0), "body", "cloth", s)
            ellipsoid(shoes, (lx, 0.04, 0.045), (0.05 * k, 0.04, 0.11 * k), p.get("shoes", SHOE), seg=8, rings=4)
    fig.mesh("legs", "body", "cloth", legs)
    fig.mesh("shins", "body", "skin", bare_legs)
    fig.mesh("shoes", "body", "cloth", shoes)
    if p.get("skirt"):
        sk = new()
        sy0, sy1, r0, r1, col = p["skirt"]
        tube(sk, [(0.0, sy0, 0.0), (0.0, sy1, 0.01)], [r0, r1], col, sides=12)
        fig.mesh("skirt", "body", p.get("skirt_tag", "cloth"), sk)
    for extra in p.get("extras", []):
        extra(fig)

    # Arms: the figure's right one (toward the road, -x) gestures.
    sleeve_to = p.get("sleeve_to", 1)
    shoulder_r = (-sw, sh_y, sh_z)
    joints_r = [shoulder_r] + [add(shoulder_r, j) for j in p["arm_r"]]
    cloth, bare, hand = arm_mesh(joints_r, p.get("sleeve", top), skin, sleeve_to, r=0.045 * k, hand_r=0.042 * k)
    fig.mesh("arm", "arm", p.get("sleeve_tag", p.get("top_tag", "cloth")), cloth)
    fig.mesh("hand", "arm", "skin", bare)
    shoulder_l = (sw, sh_y, sh_z)
    joints_l = [shoulder_l] + [add(shoulder_l, j) for j in p["arm_l"]]
    cloth_l, bare_l, _ = arm_mesh(joints_l, p.get("sleeve", top), skin, sleeve_to, r=0.045 * k, hand_r=0.042 * k)
    fig.mesh("arm_l", "body", p.get("sleeve_tag", p.get("top_tag", "cloth")), cloth_l)
    fig.mesh("hand_l", "body", "skin", bare_l)

    face(fig, hc, hr, skin, p.get("look", {}))
    head_top = hc[1] + hr[1]
    for hat in p.get("hats", []):
        head_top = max(head_top, hat(fig, hc, hr))

    fig.point("neck", (0.0, neck_y, sh_z))
    fig.point("shoulder", shoulder_r)
    fig.point("hand", hand)
    fig.point("top", (0.0, head_top, hc[2]))
    return fig


def rescale_z(mesh, pts, rings):
    """Squashes the torso's round rings to each ring's depth (rz / rx) about its axis."""
    for i, p in enumerate(mesh.pos):
        # The ring a vertex belongs to: the nearest centre in y.
        j = min(range(len(pts)), key=lambda r: abs(pts[r][1] - p[1]))
        f = rings[j][2] / rings[j][1]
        mesh.pos[i] = (p[0], p[1], pts[j][2] + (p[2] - pts[j][2]) * f)
        n = mesh.nrm[i]
        mesh.nrm[i] = unit((n[0], n[1], n[2] / f))
    return mesh


# Hats and hair: each adds its meshes to the head and returns the height of its top.

def flat_cap(colour):
    def make(fig, hc, r):
        m = new()
        ellipsoid(m, add(hc, (0.0, 0.55 * r[1], -0.01)), (1.1 * r[0], 0.5 * r[1], 1.12 * r[2]), colour, seg=12, rings=6)
        ellipsoid(m, add(hc, (0.0, 0.52 * r[1], 0.95 * r[2])), (0.85 * r[0], 0.1 * r[1], 0.45 * r[2]),
                  tuple(c * 0.85 for c in colour), seg=10, rings=4)
        fig.mesh("cap", "head", "cloth", m)
        return hc[1] + 1.05 * r[1]
    return make


def peaked_cap(colour, band):
    def make(fig, hc, r):
        m = new()
        tube(m, [add(hc, (0.0, 0.6 * r[1], -0.01)), add(hc, (0.0, 1.25 * r[1], -0.02))],
             [1.02 * r[0], 1.18 * r[0]], colour, sides=12, flat=(1.0, 1.08))
        b = new()
        tube(b, [add(hc, (0.0, 0.55 * r[1], -0.01)), add(hc, (0.0, 0.75 * r[1], -0.01))],
             [1.04 * r[0], 1.04 * r[0]], band, sides=12, flat=(1.0, 1.08))
        ellipsoid(m, add(hc, (0.0, 0.6 * r[1], 0.95 * r[2])), (0.8 * r[0], 0.06 * r[1], 0.42 * r[2]), (0.08, 0.08, 0.1),
                  seg=10, rings=4)
        fig.mesh("cap", "head", "cloth", m)
        fig.mesh("band", "head", "cloth", b)
        return hc[1] + 1.25 * r[1]
    return make


def hair(colour, front=0.55, lift=0.18, spikes=False):
    def make(fig, hc, r):
        m = new()
        ellipsoid(m, add(hc, (0.0, lift * r[1], -0.12 * r[2])), (1.07 * r[0], 0.92 * r[1], front * 1.8 * r[2]),
                  colour, seg=12, rings=7)
        if spikes:
            for i, (x, z) in enumerate(((-0.3, 0.3), (0.2, 0.4), (0.0, -0.1), (0.4, -0.3), (-0.4, -0.35))):
                base = add(hc, (x * r[0], 0.85 * r[1], z * r[2]))
                tube(m, [base, add(base, (x * 0.015, 0.022 + 0.006 * (i % 2), z * 0.015))], [0.02, 0.004], colour,
                     sides=5)
        fig.mesh("hair", "head", "hair", m)
        return hc[1] + (lift + 0.92) * r[1]
    return make


def white_cap(colour):
    def make(fig, hc, r):
        m = new()
        tube(m, [add(hc, (0.0, 0.55 * r[1], -0.015)), add(hc, (0.0, 1.5 * r[1], -0.02))],
             [1.0 * r[0], 1.05 * r[0]], colour, sides=12, flat=(1.0, 1.05))
        fig.mesh("cap", "head", "cloth", m)
        bun = new()
        ellipsoid(bun, add(hc, (0.0, 0.0, -0.95 * r[2])), (0.055, 0.05, 0.04), (0.32, 0.2, 0.13), seg=8, rings=4)
        ellipsoid(bun, add(hc, (0.0, 0.25 * r[1], -0.2 * r[2])), (1.04 * r[0], 0.65 * r[1], 0.9 * r[2]),
                  (0.32, 0.2, 0.13), seg=10, rings=5)
        fig.mesh("bun", "head", "hair", bun)
        return hc[1] + 1.5 * r[1]
    return make


def headscarf(colour, dots):
    def make(fig, hc, r):
        m = new()

        def paint(p, n):
            # White polka dots on the red cloth.
            return dots if (math.sin(p[0] * 160.0) * math.sin(p[1] * 150.0) * math.sin(p[2] * 170.0)) > 0.55 else colour
        ellipsoid(m, add(hc, (0.0, 0.12 * r[1], -0.16 * r[2])), (1.14 * r[0], 1.03 * r[1], 0.98 * r[2]), colour,
                  seg=14, rings=8, colour_of=paint)
        tube(m, [add(hc, (0.0, -0.1 * r[1], -0.9 * r[2])), add(hc, (0.0, -0.75 * r[1], -1.05 * r[2]))],
             [0.05, 0.012], colour, sides=6)
        ellipsoid(m, add(hc, (0.0, -1.02 * r[1], 0.45 * r[2])), (0.03, 0.022, 0.022), colour, seg=6, rings=4)
        fig.mesh("scarf", "head", "cloth", m)
        return hc[1] + 1.15 * r[1]
    return make


def cane(fig):
    m = new()
    tube(m, [(0.24, 0.0, 0.34), (0.22, 0.78, 0.26)], [0.014, 0.014], (0.36, 0.24, 0.14), sides=6)
    tube(m, [(0.22, 0.78, 0.26), (0.22, 0.8, 0.2)], [0.014, 0.014], (0.36, 0.24, 0.14), sides=6)
    fig.mesh("cane", "body", "prop", m)


def medals(fig):
    m = new()
    for i, c in enumerate(((0.85, 0.15, 0.12), (0.95, 0.75, 0.2), (0.2, 0.45, 0.75))):
        box(m, (0.06 + 0.028 * i, 0.86, 0.095), (0.024, 0.014, 0.01), c)
    fig.mesh("medals", "body", "prop", m)


def apron(colour):
    def make(fig):
        m = new()
        box(m, (0.0, 0.78, 0.135), (0.26, 0.42, 0.012), colour)
        fig.mesh("apron", "body", "cloth", m)
    return make


PEOPLE = {
    "grandpa": dict(
        height=1.24, scale=0.97, seated=True, hip_y=0.47, hip_z=-0.1, shoulder_y=0.95, shoulder_z=-0.04,
        top=(0.42, 0.42, 0.38), legs=(0.26, 0.25, 0.27), collar=(0.92, 0.92, 0.88), skin=SKIN_OLD,
        torso=[(0.0, 0.16, 0.12), (0.45, 0.17, 0.125), (0.85, 0.175, 0.115), (1.0, 0.12, 0.09)],
        head_r=(0.095, 0.115, 0.105),
        arm_r=[(-0.02, -0.27, 0.02), (0.04, -0.37, 0.27)],
        arm_l=[(0.03, -0.27, 0.12), (0.02, -0.2, 0.33)],
        look=dict(moustache=(0.94, 0.94, 0.9), brow=(0.9, 0.9, 0.86), lid=(0.8, 0.58, 0.47)),
        hats=[flat_cap((0.32, 0.32, 0.35))], extras=[cane, medals]),
    "tolya": dict(
        height=1.78, scale=1.02, shoulder_y=1.45, top=(0.14, 0.22, 0.55), top_tag="stripes",
        legs=(0.2, 0.22, 0.32), skin=SKIN_TAN, sleeve_to=0,
        torso=[(0.0, 0.16, 0.12), (0.5, 0.165, 0.115), (0.85, 0.19, 0.12), (1.0, 0.13, 0.095)],
        head_r=(0.098, 0.122, 0.108),
        arm_r=[(-0.02, -0.3, 0.02), (-0.01, -0.56, 0.06)],
        arm_l=[(0.1, -0.24, -0.08), (-0.03, -0.38, 0.03)],
        look=dict(moustache=(0.12, 0.09, 0.07), brow=(0.12, 0.09, 0.07)),
        hats=[hair((0.14, 0.1, 0.08), front=0.5, lift=0.2)]),
    "vitka": dict(
        height=1.45, scale=0.82, shoulder_y=1.1, hip_y=0.7, top=(0.86, 0.18, 0.14), legs=(0.16, 0.22, 0.45),
        shorts=0.18, socks=(0.92, 0.92, 0.9), shoes=(0.3, 0.18, 0.1), shoulder_w=0.15,
        torso=[(0.0, 0.13, 0.1), (0.5, 0.125, 0.095), (0.85, 0.14, 0.095), (1.0, 0.1, 0.08)],
        head_r=(0.1, 0.118, 0.106),
        arm_r=[(-0.03, -0.24, 0.01), (-0.04, -0.45, 0.04)],
        arm_l=[(0.03, -0.24, 0.01), (0.04, -0.45, 0.04)],
        look=dict(brow=(0.6, 0.45, 0.22), eye=0.018, cheeks=(0.92, 0.55, 0.48)),
        hats=[hair((0.86, 0.7, 0.36), front=0.45, lift=0.22, spikes=True)]),
    "kiosk": dict(
        height=1.66, scale=0.95, shoulder_y=1.36, top=(0.96, 0.96, 0.94), legs=(0.3, 0.4, 0.62),
        skirt=(0.86, 0.42, 0.14, 0.2, (0.96, 0.96, 0.94)),
        torso=[(0.0, 0.17, 0.13), (0.4, 0.15, 0.12), (0.75, 0.18, 0.14), (1.0, 0.12, 0.09)],
        head_r=(0.096, 0.115, 0.104),
        arm_r=[(-0.02, -0.26, 0.06), (0.03, -0.3, 0.34)],
        arm_l=[(0.02, -0.26, 0.06), (-0.03, -0.3, 0.34)],
        look=dict(lips=LIPS_RED, cheeks=(0.95, 0.55, 0.5), brow=(0.28, 0.16, 0.1), mouth_w=0.024),
        hats=[white_cap((0.98, 0.98, 0.96))]),
    "owner": dict(
        height=1.62, scale=0.95, shoulder_y=1.32, top=(0.3, 0.46, 0.76), legs=(0.55, 0.45, 0.4), skin=SKIN_OLD,
        skirt=(0.86, 0.4, 0.17, 0.22, (0.3, 0.46, 0.76)),
        torso=[(0.0, 0.19, 0.15), (0.45, 0.18, 0.15), (0.8, 0.2, 0.15), (1.0, 0.13, 0.1)],
        head_r=(0.097, 0.115, 0.105),
        arm_r=[(-0.03, -0.22, 0.12), (-0.02, -0.18, 0.36)],
        arm_l=[(0.03, -0.22, 0.12), (0.02, -0.18, 0.36)],
        look=dict(cheeks=(0.9, 0.52, 0.46), brow=(0.5, 0.42, 0.36), lid=(0.8, 0.58, 0.47)),
        hats=[headscarf((0.86, 0.16, 0.14), (0.98, 0.95, 0.9))], extras=[apron((0.95, 0.9, 0.78))]),
    "watchman": dict(
        height=1.86, scale=1.06, shoulder_y=1.53, top=(0.3, 0.34, 0.3), top_tag="quilt", legs=(0.22, 0.22, 0.2),
        torso=[(0.0, 0.19, 0.14), (0.5, 0.2, 0.145), (0.85, 0.215, 0.14), (1.0, 0.14, 0.1)],
        head_r=(0.1, 0.122, 0.11), collar=(0.24, 0.27, 0.24),
        arm_r=[(-0.03, -0.3, 0.02), (-0.02, -0.56, 0.05)],
        arm_l=[(0.03, -0.3, 0.02), (0.02, -0.56, 0.05)],
        look=dict(brow=(0.35, 0.3, 0.25), moustache=(0.45, 0.4, 0.35)),
        hats=[peaked_cap((0.16, 0.2, 0.34), (0.12, 0.14, 0.2))]),
}


# ---- critters -------------------------------------------------------------------------------

def critter_eyes(fig, centres, normals, size, lid_colour):
    whites, irises, lids = new(), new(), new()
    for at, n in zip(centres, normals):
        patch(whites, at, n, size, size, (0.9, 0.86, 0.7), sides=8)
        patch(irises, add(at, mul(unit(n), 0.0015)), n, size * 0.7, size * 0.7, (0.06, 0.05, 0.05), sides=6,
              weight=1.0)
        patch(lids, add(at, mul(unit(n), 0.003)), n, size * 1.15, size * 1.15, lid_colour, sides=8, weight=1.0)
    fig.mesh("eyes", "head", "eye", whites)
    fig.mesh("irises", "head", "iris", irises)
    fig.mesh("lids", "head", "lid", lids)


def dog():
    fig = Figure("dog")
    coat = (0.36, 0.25, 0.16)
    tan = (0.78, 0.6, 0.4)
    dark = (0.14, 0.11, 0.1)

    def belly(p, n):
        return tan if n[1] < -0.25 or p[2] > 0.2 else coat
    body = new()
    ellipsoid(body, (0.0, 0.46, -0.06), (0.15, 0.16, 0.33), coat, seg=12, rings=7, colour_of=belly)
    for x, z in ((-0.08, 0.18), (0.08, 0.18), (-0.08, -0.28), (0.08, -0.28)):
        limb(body, [(x, 0.42, z), (x * 1.05, 0.22, z + 0.02), (x * 1.05, 0.04, z + 0.03)], [0.045, 0.035, 0.03], coat)
        ellipsoid(body, (x * 1.05, 0.025, z + 0.06), (0.035, 0.025, 0.055), tan, seg=6, rings=3)
    fig.mesh("body", "body", "cloth", body)
    collar = new()
    tube(collar, [(0.0, 0.5, 0.22), (0.0, 0.58, 0.28)], [0.075, 0.07], (0.75, 0.12, 0.1), sides=10)
    fig.mesh("collar", "body", "prop", collar)

    head = new()
    tube(head, [(0.0, 0.48, 0.18), (0.0, 0.62, 0.32)], [0.07, 0.06], coat, sides=8)
    ellipsoid(head, (0.0, 0.68, 0.35), (0.1, 0.1, 0.11), coat, seg=10, rings=6)
    ellipsoid(head, (0.0, 0.66, 0.46), (0.055, 0.045, 0.08), tan, seg=8, rings=5)
    ellipsoid(head, (0.0, 0.675, 0.535), (0.022, 0.018, 0.014), dark, seg=6, rings=4)
    for x in (-1.0, 1.0):
        ear = [(x * 0.065, 0.76, 0.33), (x * 0.11, 0.72, 0.33), (x * 0.12, 0.62, 0.34)]
        tube(head, ear, [0.02, 0.03, 0.012], dark, sides=6, flat=(1.0, 0.4))
    fig.mesh("head", "head", "skin", head)
    jaw = new()
    ellipsoid(jaw, (0.0, 0.615, 0.45), (0.045, 0.022, 0.07), tan, seg=8, rings=4, weight=1.0)
    patch(jaw, (0.0, 0.636, 0.47), (0.0, 1.0, 0.2), 0.028, 0.04, (0.8, 0.3, 0.32), sides=6, weight=1.0,
          up=(0.0, 0.0, 1.0))
    fig.mesh("jaw", "head", "skin", jaw)
    mouth = new()
    patch(mouth, (0.0, 0.628, 0.52), (0.0, 0.0, 1.0), 0.03, 0.006, dark, sides=6,
          weight=lambda p: 1.0 if p[1] < 0.628 else 0.0)
    fig.mesh("mouth", "head", "mouth", mouth)
    critter_eyes(fig, [(-0.045, 0.71, 0.435), (0.045, 0.71, 0.435)], [(-0.5, 0.2, 1.0), (0.5, 0.2, 1.0)], 0.014,
                 coat)

    tail = new()
    tube(tail, [(0.0, 0.56, -0.36), (0.0, 0.68, -0.45), (0.0, 0.8, -0.47)], [0.03, 0.024, 0.01], coat, sides=6)
    fig.mesh("tail", "arm", "cloth", tail)

    fig.point("neck", (0.0, 0.55, 0.22))
    fig.point("shoulder", (0.0, 0.56, -0.36))
    fig.point("face", (0.0, 0.68, 0.56))
    fig.point("mouth", (0.0, 0.625, 0.52))
    fig.point("eyes", (0.0, 0.71, 0.41))
    fig.point("top", (0.0, 0.79, 0.35))
    fig.point("chain", (0.0, 0.5, 0.28))
    return fig


def goose():
    fig = Figure("goose")
    white = (0.96, 0.96, 0.94)
    grey = (0.74, 0.75, 0.74)
    orange = (0.98, 0.55, 0.12)
    body = new()

    def under(p, n):
        return (0.88, 0.88, 0.86) if n[1] < -0.3 else white
    ellipsoid(body, (0.0, 0.34, -0.04), (0.13, 0.12, 0.25), white, seg=12, rings=7, colour_of=under)
    tube(body, [(0.0, 0.36, -0.26), (0.0, 0.4, -0.36)], [0.07, 0.015], grey, sides=6)
    fig.mesh("body", "body", "cloth", body)
    legs = new()
    for x in (-0.05, 0.05):
        tube(legs, [(x, 0.25, 0.0), (x, 0.02, 0.02)], [0.012, 0.01], orange, sides=5)
        patch(legs, (x, 0.006, 0.06), (0.0, 1.0, 0.0), 0.035, 0.05, orange, sides=6, up=(0.0, 0.0, 1.0))
    fig.mesh("legs", "body", "cloth", legs)

    head = new()
    tube(head, [(0.0, 0.36, 0.14), (0.0, 0.5, 0.19), (0.0, 0.62, 0.2)], [0.05, 0.032, 0.03], white, sides=8)
    ellipsoid(head, (0.0, 0.65, 0.215), (0.042, 0.042, 0.06), white, seg=8, rings=5)
    ellipsoid(head, (0.0, 0.65, 0.285), (0.02, 0.014, 0.048), orange, seg=6, rings=4)
    ellipsoid(head, (0.0, 0.66, 0.255), (0.018, 0.018, 0.012), orange, seg=6, rings=4)
    fig.mesh("head", "head", "skin", head)
    lower = new()
    ellipsoid(lower, (0.0, 0.636, 0.28), (0.016, 0.008, 0.04), (0.9, 0.46, 0.1), seg=6, rings=3, weight=1.0)
    fig.mesh("beak", "head", "mouth", lower)
    critter_eyes(fig, [(-0.034, 0.665, 0.235), (0.034, 0.665, 0.235)], [(-1.0, 0.1, 0.3), (1.0, 0.1, 0.3)], 0.008,
                 white)

    # Wings, spread: the shader folds them to a third at rest.
    wings = new()
    for x in (-1.0, 1.0):
        ellipsoid(wings, (x * 0.24, 0.47, -0.08), (0.24, 0.03, 0.17), grey, seg=10, rings=5)
        tube(wings, [(x * 0.08, 0.46, -0.2), (x * 0.4, 0.49, -0.28)], [0.035, 0.01], (0.6, 0.6, 0.6), sides=5,
             flat=(1.0, 0.4))
    fig.mesh("wings", "arm", "cloth", wings)

    fig.point("neck", (0.0, 0.36, 0.13))
    fig.point("shoulder", (0.0, 0.42, -0.04))
    fig.point("face", (0.0, 0.66, 0.29))
    fig.point("mouth", (0.0, 0.64, 0.32))
    fig.point("eyes", (0.0, 0.665, 0.22))
    fig.point("top", (0.0, 0.69, 0.215))
    return fig


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: npc_models.py OUTPUT_DIR\n")
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for kind, params in PEOPLE.items():
        person(kind, params).write(out)
    dog().write(out)
    goose().write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
