\ Free integers in one equality row around an integer point; the objective falls without bound.
Minimize
 obj: - 8.0 x0 + 6.0 x1 - 8.0 x2 - 3.0 x3 + 9.0 x4
Subject To
 r0: - 6.0 x0 - 9.0 x1 - 8.0 x2 - 6.0 x3 - 4.0 x4 = -112.0
Bounds
 6.0 <= x0 <= +inf
 -inf <= x1 <= +inf
 -5.0 <= x2 <= -2.0
 17.0 <= x3 <= +inf
 -inf <= x4 <= +inf
General
 x0 x1 x2 x3 x4
End
