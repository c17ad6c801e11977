#!/usr/bin/python3
"""Outside reference for the sun's place and light.

Reads cases from stdin and writes one answer line per case.
  "p lat lon year month day hour minute second zone": the sun's altitude and
  azimuth (degrees, azimuth from north through east) from the low-precision
  solar coordinates of Meeus (Astronomical Algorithms, ch. 25) with the
  Julian day from the proleptic calendar and the sidereal time of ch. 12;
  no refraction.
  "e lat lon year month day hour minute second zone": the sun's altitude,
  azimuth and distance (astronomical units) from PyEphem (topocentric,
  pressure 0, so no refraction).
  "i altitude daynumber pressure turbidity angstrom cloud": the direct
  illuminance (lux) from Kasten-Young air mass, Spencer's distance factor
  and Rayleigh plus Angstrom aerosol transmission over 380..780 nm,
  integrated with numpy's trapezoid rule against the CIE 1931 y-bar.
"""
import datetime
import sys

import numpy as np


def julian_day(year, month, day, hour, minute, second, zone):
    base = datetime.datetime(year, month, day, hour, minute, second)
    ut = base - datetime.timedelta(hours=zone)
    epoch = datetime.datetime(2000, 1, 1, 12, 0, 0)
    return 2451545.0 + (ut - epoch).total_seconds() / 86400.0


def position(lat, lon, jd):
    t = (jd - 2451545.0) / 36525.0
    l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t
    m = np.radians(357.52911 + 35999.05029 * t - 0.0001537 * t * t)
    c = ((1.914602 - 0.004817 * t - 0.000014 * t * t) * np.sin(m) + (0.019993 - 0.000101 * t) * np.sin(2 * m)
         + 0.000289 * np.sin(3 * m))
    true_long = l0 + c
    omega = 125.04 - 1934.136 * t
    lam = np.radians(true_long - 0.00569 - 0.00478 * np.sin(np.radians(omega)))
    eps0 = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0
    eps = np.radians(eps0 + 0.00256 * np.cos(np.radians(omega)))
    dec = np.arcsin(np.sin(eps) * np.sin(lam))
    ra = np.degrees(np.arctan2(np.cos(eps) * np.sin(lam), np.cos(lam)))
    gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * t * t
    h = np.radians((gmst + lon - ra) % 360.0)
    phi = np.radians(lat)
    alt = np.arcsin(np.sin(phi) * np.sin(dec) + np.cos(phi) * np.cos(dec) * np.cos(h))
    # Azimuth from north through east.
    az = np.degrees(np.arctan2(-np.cos(dec) * np.sin(h),
                               np.sin(dec) * np.cos(phi) - np.cos(dec) * np.sin(phi) * np.cos(h))) % 360.0
    return np.degrees(alt), az


SOLAR = np.array([1.119, 1.033, 1.701, 1.587, 2.005, 1.987, 1.896, 1.927, 1.891, 1.895, 1.866, 1.805, 1.748, 1.701,
                  1.611, 1.527, 1.475, 1.391, 1.373, 1.258, 1.205])
YBAR = np.array([0.0000, 0.0004, 0.0040, 0.0230, 0.0600, 0.1390, 0.3230, 0.7100, 0.9540, 0.9950, 0.8700, 0.6310,
                 0.3810, 0.1750, 0.0610, 0.0170, 0.0041, 0.0010, 0.0002, 0.0001, 0.0000])


def illuminance(alt, daynumber, pressure, turbidity, angstrom, cloud):
    h = max(alt, 0.0)
    m = 1.0 / (np.sin(np.radians(h)) + 0.50572 * (h + 6.07995) ** -1.6364)
    g = np.radians(daynumber * 360.0 / 365.0)
    e0 = (1.00011 + 0.034221 * np.cos(g) + 0.00128 * np.sin(g) + 0.000719 * np.cos(2 * g)
          + 0.000077 * np.sin(2 * g))
    horizon = 1.0 if h >= 0.5 else (np.sin(2 * np.pi * h - np.pi / 2) + 1) / 2
    lam = np.linspace(0.38, 0.78, 21)
    tr = np.exp(-m * pressure / 1013.0 / (lam ** 4 * (115.6406 - 1.3366 / lam ** 2)))
    ta = np.exp(-turbidity * (2 * lam) ** -angstrom * m)
    e = e0 * SOLAR * tr * ta * horizon * (1 - cloud)
    # The trapezoid rule over the product of interval means, 20 nm steps.
    mid = (e[:-1] + e[1:]) / 2 * (YBAR[:-1] + YBAR[1:]) / 2
    return 683.0 * 20.0 * mid.sum()


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    if f[0] == 'p':
        lat, lon = float(f[1]), float(f[2])
        y, mo, d, hh, mi, s, z = (int(v) for v in f[3:10])
        alt, az = position(lat, lon, julian_day(y, mo, d, hh, mi, s, z))
        print('%.12f %.12f' % (alt, az))
    elif f[0] == 'e':
        import ephem
        lat, lon = float(f[1]), float(f[2])
        y, mo, d, hh, mi, s, z = (int(v) for v in f[3:10])
        ut = datetime.datetime(y, mo, d, hh, mi, s) - datetime.timedelta(hours=z)
        observer = ephem.Observer()
        # Strings are read as degrees (floats would be radians).
        observer.lat, observer.lon = repr(lat), repr(lon)
        observer.elevation = 0
        observer.pressure = 0
        observer.date = ephem.Date(ut)
        sun = ephem.Sun(observer)
        print('%.12f %.12f %.12f' % (np.degrees(float(sun.alt)), np.degrees(float(sun.az)), sun.earth_distance))
    else:
        print('%.12f' % illuminance(*(float(v) for v in f[1:7])))
