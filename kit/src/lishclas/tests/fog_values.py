# Transmissions of fog along straight rays by numerical integration with
# scipy.integrate.quad, one case a line, one transmission printed a line.
#   height h0 s L H D   : height fog e^-(h/H)/D over h = h0 + s t, t in [0, L]
#   light rho x0 y0 z0 dx dy dz a b lx ly lz : rho times the integral of
#       dt / |X(t) - light|^2 over t in [a, b] (b "inf" for no end)
import math
import sys

from scipy.integrate import quad

for line in sys.stdin:
    f = line.split()
    if f[0] == "height":
        h0, s, L, H, D = (float(x) for x in f[1:])
        tau, _ = quad(lambda t: math.exp(-(h0 + s * t) / H) / D, 0, L, epsabs=0, epsrel=1e-13, limit=200)
        print("%.17g" % math.exp(-tau))
    else:
        rho = float(f[1])
        X0 = [float(x) for x in f[2:5]]
        d = [float(x) for x in f[5:8]]
        a = float(f[8])
        b = math.inf if f[9] == "inf" else float(f[9])
        Lp = [float(x) for x in f[10:13]]

        def g(t):
            r = [X0[i] + t * d[i] - Lp[i] for i in range(3)]
            return 1 / (r[0] ** 2 + r[1] ** 2 + r[2] ** 2)

        k, _ = quad(g, a, b, epsabs=0, epsrel=1e-13, limit=400)
        print("%.17g" % (rho * k))
