#!/usr/bin/python3
"""Antenna temperature of the first radiation pattern of a NEC-2 engine's output, computed apart
from orvane-convert (which the tests compare with it): the total gains are read straight from the
engine's text, the pattern is turned with a rotation matrix acting on unit vectors, and the solid
angle of each 1-degree cell is taken between its clipped edges.

    antenna_temperature.py NEC_OUTPUT SKY_K EARTH_K ELEVATIONS

prints "ELEVATION<TAB>TA_K" for each elevation of the comma-separated list.

The model: the pattern is turned so that its peak points at the elevation, about the horizontal
axis across the peak's vertical plane; a direction above the horizon sees the sky, below it the
earth, on it their mean; the antenna temperature is the mean over the sphere weighted by gain
times solid angle. Theta 0 to 180 and phi 0 to 359 in 1-degree steps (phi 360 repeats phi 0).
The peak is the first of the largest gains in the result's order (phi, then theta); printed gains
are rounded, so its direction is the middle of the run of equal gains down theta from there, and
of the run around phi at that theta.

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


def run_length(values, start, step, peak):
    count = 0
    while count < len(values) and values[(start + count * step) % len(values)] == peak:
        count += 1
    return count


def peak_direction(gains):
    """Azimuth and elevation of the peak, in degrees."""
    peak = gains.max()
    phi, theta = divmod(int(np.argmax(gains.T == peak)), 181)
    down = run_length(gains[theta:, phi], 0, 1, peak)
    elevation = 90.0 - (theta + (down - 1) / 2.0)
    ring = gains[theta, :]
    after = run_length(ring, phi, 1, peak) - 1
    before = run_length(ring, phi, -1, peak) - 1
    azimuth = phi if after + before + 1 >= 360 else phi + (after - before) / 2.0
    return azimuth, elevation


def rotation(axis, angle):
    """Rotation matrix by angle (radians, right-handed) about the unit vector axis."""
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * (k @ k)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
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
