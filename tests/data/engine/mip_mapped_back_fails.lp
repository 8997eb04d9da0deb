\ The best point of the preprocessed model, mapped back, puts row r0 above its bound.
Minimize
 obj: + 10.0 x0 - 6.0 x1 - 4.0 x2 + 0.0 x3 - 3.0 x4 + 7.0 x5
Subject To
 r0: - 2.0 x0 + 8.0 x1 - 2.0 x2 + 3.0 x3 + 5.0 x5 <= 151.136
 r1: - 2.0 x0 + 8.0 x1 - 7.0 x2 + 8.0 x3 - 8.0 x4 + 4.0 x5 <= 144.48399999999998
 r2: + 7.0 x0 + 6.0 x1 + 5.0 x2 - 9.0 x4 - 8.0 x5 = 2.5660000000000025
Bounds
 0.0 <= x0 <= +inf
 0.0 <= x1 <= 23.0
 -inf <= x2 <= 1.296
 -inf <= x3 <= +inf
 -1.0 <= x4 <= +inf
 8.172 <= x5 <= 16.172
General
 x1 x3 x4
End
