#!/usr/bin/env python3
"""Writes models/hand.glb: the hero's two hands closed round his stick, low-poly, for the
first-person stick rig.

Two meshes on two nodes, "HandR" (the hand at the grip, a right hand) and "HandL" (the
second hand, its mirror image in x), both laid out for a grip at the origin with the stick
along +y (toward its tip), 0.019 m thick there. The forearm leaves the fist toward
WRIST_OUT = (0.3, -0.06, 0.95), where the rig's sleeve takes it over; the back of the hand
faces the stick's +x side, the thumb lies on top over the curled index finger, and the four
fingers wrap round the front (-z) of the stick with their nails outward.

The hand is an eleven-year-old's: a palm about 6.8 cm across, fingers 1.5 to 1.8 cm thick.
Every part is a smooth tapered capsule or an ellipsoid; vertex colours (linear, as glTF
wants) carry the summer skin, paler palms, redder knuckles and pink nails; their alpha fades
the wrist out toward the sleeve, so the bare stump never shows while the rig ghosts the hands
and hides the sleeves during a swing. Faces wind
counter-clockwise seen from outside (glTF's front). Nothing but this file and the shared
GLB writer (glb_kit.py) decides the bytes.
Usage: hand_model.py OUTPUT.glb
"""
import math
import sys

from glb_kit import add, cross, dot, length, mix, mul, sub, unit, write_glb

STICK_R = 0.019
WRIST_OUT = (0.3, -0.06, 0.95)

# Skin colours, sRGB as authored (written linear).
SKIN = (0.78, 0.55, 0.42)
PALM = (0.84, 0.62, 0.52)
KNUCKLE = (0.72, 0.47, 0.37)
NAIL = (0.84, 0.64, 0.57)
NAIL_EDGE = (0.90, 0.76, 0.68)


# ---- the hand's frame -----------------------------------------------------------------------
# F: from the fist toward the elbow; Y: along the stick; A: out of the back of the hand.
F = unit(WRIST_OUT)
Y = unit(sub((0.0, 1.0, 0.0), mul(F, dot((0.0, 1.0, 0.0), F))))
A = unit(cross(Y, F))


def at(a, y, c):
    """A point given along the back (a), the stick (y) and the forearm (c)."""
    return add(add(mul(A, a), mul(Y, y)), mul(F, c))


def wrap(phi_deg, radius, y):
    """A point on a circle round the stick: 0 degrees toward the back of the hand (A), -90
    to the front of the stick (away from the wrist), 90 toward the wrist."""
    p = math.radians(phi_deg)
    return at(radius * math.cos(p), y, radius * math.sin(p))


# ---- mesh building --------------------------------------------------------------------------

class Mesh:
    def __init__(self):
        self.pos = []
        self.nrm = []
        self.col = []
        self.idx = []

    def vertex(self, p, n, c):
        self.pos.append(p)
        self.nrm.append(unit(n))
        self.col.append(c)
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


def frame_for(axis):
    ref = (1.0, 0.0, 0.0) if abs(axis[0]) < 0.9 else (0.0, 1.0, 0.0)
    u = unit(cross(axis, ref))
    v = cross(axis, u)
    return u, v


def capsule(mesh, p0, p1, r0, r1, colour, sides=10, cap_rings=3, body_rings=3):
    """A tapered tube from p0 to p1 with rounded ends; `colour(point, normal, s)` paints each
    vertex, s running 0..1 from p0 to p1."""
    axis = unit(sub(p1, p0))
    u, v = frame_for(axis)
    span = length(sub(p1, p0))
    rows = []
    # Rings: the rounded start, the body, the rounded end. (distance along, radius, normal tilt)
    profile = []
    for k in range(cap_rings - 1, 0, -1):
        t = (k / cap_rings) * (math.pi / 2)
        profile.append((-r0 * math.sin(t) + r0 * 0.35 * math.sin(t), r0 * math.cos(t), -math.sin(t)))
    for k in range(body_rings + 1):
        s = k / body_rings
        profile.append((span * s, r0 + (r1 - r0) * s, 0.0))
    for k in range(1, cap_rings):
        t = (k / cap_rings) * (math.pi / 2)
        profile.append((span + r1 * math.sin(t) - r1 * 0.35 * math.sin(t), r1 * math.cos(t), math.sin(t)))
    for along, radius, tilt in profile:
        row = []
        centre = add(p0, mul(axis, along))
        s = min(max(along / span, 0.0), 1.0) if span > 0 else 0.0
        for j in range(sides):
            ang = 2.0 * math.pi * j / sides
            radial = add(mul(u, math.cos(ang)), mul(v, math.sin(ang)))
            radius_here = max(radius, 1e-5)
            p = add(centre, mul(radial, radius_here))
            n = add(mul(radial, math.sqrt(max(1.0 - tilt * tilt, 0.0))), mul(axis, tilt))
            row.append(mesh.vertex(p, n, colour(p, n, s)))
        rows.append(row)
    mesh.grid(rows, sides)
    # Close both ends with a single point.
    for end, row, sign in ((p0, rows[0], -1.0), (p1, rows[-1], 1.0)):
        r = r0 if sign < 0 else r1
        tip = add(end, mul(axis, sign * r * 0.65))
        n = mul(axis, sign)
        s = 0.0 if sign < 0 else 1.0
        c = mesh.vertex(tip, n, colour(tip, n, s))
        for j in range(sides):
            mesh.tri(row[j], row[(j + 1) % sides], c)


def ellipsoid(mesh, centre, axes, colour, seg=12, rings=8):
    """An ellipsoid: `axes` are three perpendicular half-axis vectors (their lengths the radii)."""
    ex, ey, ez = axes
    lx, ly, lz = length(ex), length(ey), length(ez)
    ux, uy, uz = unit(ex), unit(ey), unit(ez)
    rows = []
    for i in range(1, rings):
        th = math.pi * i / rings
        row = []
        for j in range(seg):
            ph = 2.0 * math.pi * j / seg
            sx, sy, sz = math.sin(th) * math.cos(ph), math.cos(th), math.sin(th) * math.sin(ph)
            p = add(centre, add(add(mul(ux, sx * lx), mul(uy, sy * ly)), mul(uz, sz * lz)))
            n = add(add(mul(ux, sx / lx), mul(uy, sy / ly)), mul(uz, sz / lz))
            row.append(mesh.vertex(p, n, colour(p, unit(n), 0.5)))
        rows.append(row)
    mesh.grid(rows, seg)
    top_p = add(centre, mul(uy, ly))
    bottom_p = add(centre, mul(uy, -ly))
    top = mesh.vertex(top_p, uy, colour(top_p, uy, 0.5))
    bottom = mesh.vertex(bottom_p, mul(uy, -1.0), colour(bottom_p, mul(uy, -1.0), 0.5))
    for j in range(seg):
        mesh.tri(rows[0][j], rows[0][(j + 1) % seg], top)
        mesh.tri(rows[-1][j], rows[-1][(j + 1) % seg], bottom)


# ---- painting -------------------------------------------------------------------------------

def stick_outward(p):
    """The unit direction from the stick's axis to p, across the stick."""
    return unit((p[0], 0.0, p[2]))


def finger_paint(dorsal_of, nail=False, knuckle_at_start=False):
    """Skin of a finger segment: knuckles redder, the palm side paler, a nail on the outer
    side of the far half of a last segment."""
    def paint(p, n, s):
        dorsal = dorsal_of(p)
        out = dot(n, dorsal)
        c = mix(PALM, SKIN, min(max(out * 0.5 + 0.5, 0.0), 1.0))
        if knuckle_at_start and s < 0.25 and out > 0.2:
            c = mix(c, KNUCKLE, 0.6)
        if nail and s > 0.42 and out > 0.55:
            c = NAIL_EDGE if s > 0.92 else NAIL
        return occluded(c, p, n)
    return paint


def occluded(c, p, n):
    """Baked shade: darker between the fingers (sides facing along the stick) and in the
    hollow of the grip close to the stick, so the fingers read apart at a glance."""
    side = abs(dot(n, Y))
    k = 1.0 - 0.22 * min(max((side - 0.55) / 0.4, 0.0), 1.0)
    near = math.hypot(dot(p, A), dot(p, F))
    k *= 1.0 - 0.18 * min(max((0.032 - near) / 0.012, 0.0), 1.0)
    return tuple(x * k for x in c)


# ---- the right hand -------------------------------------------------------------------------

def build_right_hand():
    mesh = Mesh()
    # Fingers, index at the top (toward the tip) down to the little finger.
    #           y       thickness  wrap angles (degrees) of the joints     joint radius
    fingers = [(0.027, 0.0093, (-28.0, -112.0, -170.0, -218.0), 0.0318),
               (0.0095, 0.0096, (-30.0, -116.0, -176.0, -226.0), 0.0326),
               (-0.008, 0.0091, (-30.0, -112.0, -170.0, -216.0), 0.0320),
               (-0.0245, 0.0081, (-26.0, -104.0, -158.0, -200.0), 0.0306)]
    for y, r, angles, joint_r in fingers:
        # The knuckle (the hand's own joint) sits higher on the back of the hand.
        joints = [wrap(angles[0], joint_r + 0.006, y)] + [wrap(a, joint_r, y) for a in angles[1:]]
        taper = [r * 1.04, r, r * 0.94, r * 0.86]
        for k in range(3):
            capsule(mesh, joints[k], joints[k + 1], taper[k], taper[k + 1],
                    finger_paint(stick_outward, nail=(k == 2), knuckle_at_start=(k < 2)), sides=10, cap_rings=3,
                    body_rings=3)

    # The back of the hand and the palm: a flattened block from the knuckles to the wrist.
    palm_c = at(0.030, 0.0005, 0.034)
    ellipsoid(mesh, palm_c, (mul(A, 0.0165), mul(Y, 0.037), mul(F, 0.047)),
              finger_paint(lambda p: A), seg=14, rings=10)
    # The knuckle ridge under the skin, so the fist shows its row of bumps.
    ridge_c = at(0.036, 0.001, 0.002)
    ellipsoid(mesh, ridge_c, (mul(A, 0.012), mul(Y, 0.035), mul(F, 0.016)),
              finger_paint(lambda p: A), seg=12, rings=8)
    # The heel of the palm, behind the stick (toward the wrist).
    heel_c = at(0.008, -0.012, 0.046)
    ellipsoid(mesh, heel_c, (mul(A, 0.019), mul(Y, 0.026), mul(F, 0.024)),
              finger_paint(lambda p: unit(sub(p, heel_c))), seg=12, rings=8)

    # The thumb: its fleshy base over the stick's wrist side, then two bones over the index.
    thenar_c = at(-0.004, 0.026, 0.040)
    ellipsoid(mesh, thenar_c, (mul(A, 0.017), mul(Y, 0.019), mul(F, 0.027)),
              finger_paint(lambda p: unit(sub(p, thenar_c))), seg=12, rings=8)
    t0 = at(0.004, 0.032, 0.052)
    t1 = at(-0.019, 0.040, 0.030)
    t2 = at(-0.030, 0.038, 0.007)
    t3 = at(-0.029, 0.034, -0.009)
    thumb_dorsal = unit(add(mul(A, -0.55), mul(Y, 0.85)))
    capsule(mesh, t0, t1, 0.0125, 0.0108, finger_paint(lambda p: thumb_dorsal), sides=10)
    capsule(mesh, t1, t2, 0.0106, 0.0098, finger_paint(lambda p: thumb_dorsal, knuckle_at_start=True), sides=10)
    capsule(mesh, t2, t3, 0.0097, 0.0086, finger_paint(lambda p: thumb_dorsal, nail=True), sides=10)

    # The wrist, running on into the sleeve.
    w0 = at(0.014, -0.001, 0.050)
    w1 = at(0.011, -0.002, 0.108)
    skin = finger_paint(lambda p: A)

    def wrist_paint(p, n, s):
        return tuple(skin(p, n, s)) + (min(max((0.105 - dot(p, F)) / 0.045, 0.0), 1.0),)
    capsule_elliptic(mesh, w0, w1, (0.0205, 0.0262), (0.0212, 0.0278), wrist_paint)
    return mesh


def capsule_elliptic(mesh, p0, p1, r0, r1, colour, sides=12, rings=4):
    """An open elliptic tube (the wrist): radii (across the back, along the stick)."""
    axis = unit(sub(p1, p0))
    u = unit(sub(A, mul(axis, dot(A, axis))))
    v = cross(axis, u)
    rows = []
    for k in range(rings + 1):
        s = k / rings
        centre = mix(p0, p1, s)
        ra = r0[0] + (r1[0] - r0[0]) * s
        rb = r0[1] + (r1[1] - r0[1]) * s
        row = []
        for j in range(sides):
            ang = 2.0 * math.pi * j / sides
            p = add(centre, add(mul(u, ra * math.cos(ang)), mul(v, rb * math.sin(ang))))
            n = add(mul(u, math.cos(ang) / ra), mul(v, math.sin(ang) / rb))
            row.append(mesh.vertex(p, n, colour(p, unit(n), s)))
        rows.append(row)
    mesh.grid(rows, sides)


def mirrored(mesh):
    """The left hand: every x negated, so the faces turn around to stay outward."""
    out = Mesh()
    out.pos = [(-p[0], p[1], p[2]) for p in mesh.pos]
    out.nrm = [(-n[0], n[1], n[2]) for n in mesh.nrm]
    out.col = list(mesh.col)
    for i in range(0, len(mesh.idx), 3):
        a, b, c = mesh.idx[i:i + 3]
        out.idx.extend((a, c, b))
    return out


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: hand_model.py OUTPUT.glb\n")
        return 2
    right = build_right_hand()
    write_glb(sys.argv[1], [("HandR", right), ("HandL", mirrored(right))], "buryanoboy tools/gen/hand_model.py")
    return 0


if __name__ == "__main__":
    sys.exit(main())
