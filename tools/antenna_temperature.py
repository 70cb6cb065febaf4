#!/usr/bin/python3
"""Antenna temperature of the first radiation pattern of a NEC-2 engine's output, computed apart
from orvane-convert (which the tests compare with it): the total gains are read straight from the
engine's text, the pattern is turned with a rotation matrix acting on unit vectors, and the solid
angle of each 1-degree cell is taken between its clipped edges.

    antenna_temperature.py [--parts PARTS] NEC_OUTPUT SKY_K EARTH_K ELEVATIONS
    antenna_temperature.py [--parts PARTS] --result RESULT SKY_K EARTH_K ELEVATIONS

prints "ELEVATION<TAB>TA_K" for each elevation of the comma-separated list. With --result, the
pattern is read from a result file (65,341 lines, azimuth-major, theta 0 to 180, either mark).

The model: the pattern is turned so that its peak points at the elevation, about the horizontal
axis across the peak's vertical plane; a direction above the horizon sees the sky, below it the
earth; the antenna temperature is the mean over the sphere weighted by gain times solid angle.
Theta 0 to 180 and phi 0 to 359 in 1-degree steps (phi 360 repeats phi 0), each cell spanning
half a degree on each side, its gain constant over it; -999.99 is no power. A cell that the
horizon crosses (the sign of the height differs among a 6 x 6 grid of its points) is divided into
PARTS x PARTS parts (50 unless --parts says), each on the side of its middle.
The peak is the first of the largest gains in the result's order (phi, then theta); printed gains
are rounded, so its direction is that of the mean unit vector of the equal gains connected to it
(a step of a degree in phi, 359 next to 0, or in theta; all of a pole's phis one direction), the
pole when within half a degree of it, where that direction's nearest whole degrees (a half
elevation rounded up) hold the peak value; otherwise, and where that mean is shorter than a
half, the first one's phi and the middle of the run of equal gains down that phi through it.

Needs numpy (Debian: python3-numpy).
"""
import sys

import numpy as np


def first_pattern(path):
    """Total gain in dB by [theta, phi] for theta 0..180 and phi 0..359."""
    gains = np.full((181, 360), np.nan)
    in_pattern = False
    after_heading = False
    with open(path) as output:
        for line in output:
            if in_pattern:
                fields = line.split()
                try:
                    theta, phi, total = float(fields[0]), float(fields[1]), float(fields[4])
                except (IndexError, ValueError):
                    break
                if phi < 360:
                    gains[int(round(theta)), int(round(phi))] = total
                continue
            if "RADIATION PATTERNS" in line:
                after_heading = True
            elif after_heading and line.startswith(" DEGREES"):
                in_pattern = True
    if np.isnan(gains).any():
        sys.exit("antenna_temperature.py: the first pattern is not a full sphere in 1-degree steps")
    return gains


def result_pattern(path):
    """Total gain in dB by [theta, phi] from a result file."""
    with open(path, newline="") as result:
        values = [float(line.strip().replace(",", ".")) for line in result.read().split("\r\n") if line]
    if len(values) != 361 * 181:
        sys.exit("antenna_temperature.py: a result holds 65,341 values")
    return np.array(values).reshape(361, 181)[:360, :].T.copy()


def unit(theta, phi):
    t, p = np.radians(theta), np.radians(phi)
    return np.array([np.sin(t) * np.cos(p), np.sin(t) * np.sin(p), np.cos(t)])


def peak_direction(gains):
    """Azimuth and elevation of the peak, in degrees."""
    peak = gains.max()
    phi0, theta0 = divmod(int(np.argmax(gains.T == peak)), 181)

    def node(theta, phi):
        return (theta, 0) if theta in (0, 180) else (theta, phi % 360)

    def tied(n):
        theta, phi = n
        return (gains[theta, :] == peak).any() if theta in (0, 180) else gains[theta, phi] == peak

    start = node(theta0, phi0)
    seen = {start}
    waiting = [start]
    total = np.zeros(3)
    while waiting:
        theta, phi = waiting.pop()
        total += unit(theta, phi)
        if theta in (0, 180):
            near = [node(1 if theta == 0 else 179, p) for p in range(360)]
        else:
            near = [node(theta, phi + 1), node(theta, phi - 1), node(theta - 1, phi), node(theta + 1, phi)]
        for n in near:
            if n not in seen and tied(n):
                seen.add(n)
                waiting.append(n)
    mean = total / len(seen)
    if np.linalg.norm(mean) >= 0.5:
        elevation = float(np.degrees(np.arctan2(mean[2], np.hypot(mean[0], mean[1]))))
        if abs(elevation) > 89.5:
            azimuth, elevation = float(phi0), (90.0 if elevation > 0 else -90.0)
        else:
            azimuth = float(np.degrees(np.arctan2(mean[1], mean[0])) % 360.0)
        whole_elevation = int(np.floor(elevation + 0.5))
        if tied(node(90 - whole_elevation, int(round(azimuth)) % 360)):
            return azimuth, elevation
    top = bottom = theta0
    while top > 0 and tied(node(top - 1, phi0)):
        top -= 1
    while bottom < 180 and tied(node(bottom + 1, phi0)):
        bottom += 1
    return float(phi0), 90.0 - (top + bottom) / 2.0


def rotation(axis, angle):
    """Rotation matrix by angle (radians, right-handed) about the unit vector axis."""
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * (k @ k)


def split_cells_temperature(gains, turn, sky, earth, parts):
    """The gain-weighted mean temperature with every cell that the horizon crosses divided."""
    def height(theta_deg, phi_deg):
        t, p = np.radians(theta_deg), np.radians(phi_deg)
        row = turn[2]
        return row[0] * np.sin(t) * np.cos(p) + row[1] * np.sin(t) * np.sin(p) + row[2] * np.cos(t)

    thetas = np.arange(181.0)[:, None]
    phis = np.arange(360.0)[None, :]
    top = np.clip(thetas - 0.5, 0, 180)
    bottom = np.clip(thetas + 0.5, 0, 180)
    power = np.where(gains <= -999.99, 0.0, 10.0 ** (gains / 10.0))
    signs = []
    for i in range(6):
        for j in range(6):
            theta = top + (bottom - top) * i / 5.0
            signs.append(np.sign(height(theta, phis - 0.5 + j / 5.0)))
    signs = np.array(signs)
    crossed = (signs.max(axis=0) != signs.min(axis=0))
    middle = height(thetas, phis)
    cell = (np.cos(np.radians(top)) - np.cos(np.radians(bottom))) * np.radians(1.0)
    weights = power * cell
    whole = ~crossed
    total = weights.sum()
    seen = (weights * np.where(middle > 0, sky, earth))[whole].sum()
    ti, pi = np.nonzero(crossed)
    fraction = (np.arange(parts) + 0.5) / parts
    for start in range(0, len(ti), 400):
        t, p = ti[start:start + 400], pi[start:start + 400]
        a, b = top[t, 0][:, None], bottom[t, 0][:, None]
        edges = a + (b - a) * np.arange(parts + 1)[None, :] / parts
        strip = np.cos(np.radians(edges[:, :-1])) - np.cos(np.radians(edges[:, 1:]))
        theta = (edges[:, :-1] + edges[:, 1:]) / 2
        phi = p[:, None] - 0.5 + fraction[None, :]
        up = height(theta[:, :, None], phi[:, None, :]) > 0
        share = (strip[:, :, None] * up).sum(axis=(1, 2)) * (1.0 / parts) / strip.sum(axis=1)
        seen += (power[t, p] * cell[t, 0] * (share * sky + (1 - share) * earth)).sum()
    return seen / total


def main():
    parts = 50
    if len(sys.argv) > 2 and sys.argv[1] == "--parts":
        parts = int(sys.argv[2])
        del sys.argv[1:3]
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    if sys.argv[1] == "--result":
        if len(sys.argv) != 6:
            sys.exit(__doc__)
        gains = result_pattern(sys.argv[2])
        del sys.argv[1]
    else:
        gains = first_pattern(sys.argv[1])
    sky, earth = float(sys.argv[2]), float(sys.argv[3])
    elevations = [float(e) for e in sys.argv[4].split(",")]

    azimuth, elevation = peak_direction(gains)
    az, el = np.radians(azimuth), np.radians(elevation)
    peak = np.array([np.cos(el) * np.cos(az), np.cos(el) * np.sin(az), np.sin(el)])
    # Turning about this axis by a positive angle raises a direction in the peak's plane.
    across = np.array([np.sin(az), -np.cos(az), 0.0])
    for wanted in elevations:
        turn = rotation(across, np.radians(wanted) - el)
        if abs((turn @ peak)[2] - np.sin(np.radians(wanted))) > 1e-9:
            sys.exit("antenna_temperature.py: the turn misses the elevation")
        print(f"{wanted:g}\t{split_cells_temperature(gains, turn, sky, earth, parts):.4f}")


main()
