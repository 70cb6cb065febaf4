#!/usr/bin/python3
"""Antenna temperature of the first radiation pattern of a NEC-2 engine's output, computed apart
from orvane-convert (which the tests compare with it): the total gains are read straight from the
engine's text, the pattern is turned with a rotation matrix acting on unit vectors, and the solid
angle of each 1-degree cell is taken between its clipped edges.

    antenna_temperature.py NEC_OUTPUT SKY_K EARTH_K ELEVATIONS
    antenna_temperature.py --result RESULT SKY_K EARTH_K ELEVATIONS

prints "ELEVATION<TAB>TA_K" for each elevation of the comma-separated list. With --result, the
pattern is read from a result file (65,341 lines, azimuth-major, theta 0 to 180, either mark).

The model: the pattern is turned so that its peak points at the elevation, about the horizontal
axis across the peak's vertical plane; a direction above the horizon sees the sky, below it the
earth, on it their mean; the antenna temperature is the mean over the sphere weighted by gain
times solid angle. Theta 0 to 180 and phi 0 to 359 in 1-degree steps (phi 360 repeats phi 0).
The peak is the first of the largest gains in the result's order (phi, then theta); printed gains
are rounded, so its direction is that of the mean unit vector of the equal gains connected to it
(a step of a degree in phi, 359 next to 0, or in theta; all of a pole's phis one direction); the
first one's when that mean is shorter than a half, the pole when within half a degree of it.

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
    first = (float(phi0), 90.0 - theta0)
    if len(seen) == 1 or np.linalg.norm(mean) < 0.5:
        return first
    elevation = np.degrees(np.arctan2(mean[2], np.hypot(mean[0], mean[1])))
    if abs(elevation) > 89.5:
        return first[0], 90.0 if elevation > 0 else -90.0
    return float(np.degrees(np.arctan2(mean[1], mean[0])) % 360.0), float(elevation)


def rotation(axis, angle):
    """Rotation matrix by angle (radians, right-handed) about the unit vector axis."""
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * (k @ k)


def main():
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

    theta = np.radians(np.arange(181.0))[:, None]
    phi = np.radians(np.arange(360.0))[None, :]
    directions = np.stack(
        np.broadcast_arrays(np.sin(theta) * np.cos(phi), np.sin(theta) * np.sin(phi), np.cos(theta)),
        axis=-1,
    ).reshape(-1, 3)
    low = np.radians(np.clip(np.arange(181.0) - 0.5, 0, 180))
    high = np.radians(np.clip(np.arange(181.0) + 0.5, 0, 180))
    solid_angle = np.repeat(((np.cos(low) - np.cos(high)) * np.radians(1.0))[:, None], 360, axis=1)
    weights = (10.0 ** (gains / 10.0) * solid_angle).reshape(-1)

    azimuth, elevation = peak_direction(gains)
    az, el = np.radians(azimuth), np.radians(elevation)
    peak = np.array([np.cos(el) * np.cos(az), np.cos(el) * np.sin(az), np.sin(el)])
    # Turning about this axis by a positive angle raises a direction in the peak's plane.
    across = np.array([np.sin(az), -np.cos(az), 0.0])
    for wanted in elevations:
        turn = rotation(across, np.radians(wanted) - el)
        if abs((turn @ peak)[2] - np.sin(np.radians(wanted))) > 1e-9:
            sys.exit("antenna_temperature.py: the turn misses the elevation")
        height = directions @ turn.T[:, 2]
        temperature = np.where(height > 1e-9, sky, np.where(height < -1e-9, earth, (sky + earth) / 2))
        print(f"{wanted:g}\t{(weights * temperature).sum() / weights.sum():.4f}")


main()
