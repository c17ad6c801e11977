#The reference values of the clipping test : the triangle cut by one plane
#and its new vertices mixed by barycentric weights, computed with numpy.
import numpy as np np.set_printoptions(precision = 17) off = np.array([10.0, 20.0, 30.0]) P = np.array([[0.5, 0.25, 0.0], [4.0, 0.5, 1.0], [0.25, 4.0, - 1.0]]) N = np.array([[0.0, 0.0, 1.0], [0.5, 0.25, 0.75], [- 0.25, 1.0, 0.5]]) C = np.array([[1.0, 0.0, 0.0, 1.0], [0.0, 1.0, 0.0, 0.5], [0.0, 0.0, 1.0, 0.25]]) T = np.array([[0.0, 0.0], [1.0, 0.0], [0.0, 1.0]])
#Keep the side where(1, 0.5, 0.25).x <= (1, 0.5, 0.25).(12.5, 21.5, 30)
                                                                                                                                                                                                                                                                                                                                                                   n = np.array([1.0, 0.5, 0.25]);
n = n / np.linalg.norm(n) inward = -n q = np.array([ 12.5, 21.5, 30.0 ]) dist = inward.dot(q) S =
        P + off d = S.dot(inward) - dist print("distances", d)
def cut(i, j):
    t = d[i] / (d[i] - d[j])
    return S[i] + t * (S[j] - S[i])
def weights(p):
    a, b, c = S
    W = np.linalg.norm(np.cross(a - b, a - c))
    wa = np.linalg.norm(np.cross(p - b, p - c)) / W
    wc = np.linalg.norm(np.cross(p - a, p - b)) / W
    return np.array([wa, 1 - wa - wc, wc])
ring = []
for k in range(3):
    i, j = k, (k + 1) % 3
    if d[i] >= 0:
        ring.append(('v', i))
    if (d[i] >= 0) != (d[j] >= 0):
        ring.append(('x', cut(i, j)))
for kind, v in ring:
    if kind == 'v':
        pos, nn, cc, tt = P[v], N[v], C[v], T[v]
    else:
        w = weights(v)
        pos, nn, cc, tt = v - off, w.dot(N), w.dot(C), w.dot(T)
    vals = list(pos) + list(nn) + list(cc) + list(tt)
    print("    {" + ", ".join(repr(float(x)) for x in vals) + "},")
print("plane normal", repr(list(inward)), "distance", repr(dist))
