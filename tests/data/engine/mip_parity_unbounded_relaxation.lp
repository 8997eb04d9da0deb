\ 2 x0 - 2 x1 = 1 has no integer point; the relaxation is unbounded along x2: infeasible.
Minimize
 obj: - x2
Subject To
 r0: 2 x0 - 2 x1 = 1
Bounds
 x0 <= 10
 x1 <= 10
General
 x0 x1
End
