\ Equality rows with coefficients from 1e5 to 1e9 around the point (8.759, 7.527, 10), which is
\ optimal; Cbc's preprocessing calls the model infeasible.
Minimize
 obj: - 10.0 x0 + 10.0 x1 - 5.0 x2
Subject To
 r0: + 1051000.0 x0 - 134200000.0 x1 + 848400.0 x2 = -992433691.0
 r1: + 503500000.0 x0 - 3432000.0 x1 - 2662000.0 x2 = 4357703836.0
 r2: - 1682000.0 x0 + 1719000.0 x1 = -1793725.0
 r3: - 2063000.0 x0 - 326200.0 x1 + 26900000.0 x2 = 248474875.6
Bounds
 0.0 <= x0 <= 15.759
 6.527 <= x1 <= 17.527
 8.0 <= x2 <= 16.0
General
 x2
End
