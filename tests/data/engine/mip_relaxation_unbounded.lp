\ 7 x0 = 511 holds at the integer x0 = 73, and x1 grows without bound at cost -1: unbounded.
Minimize
 obj: - x1
Subject To
 r0: 7 x0 = 511
Bounds
 x0 free
General
 x0 x1
End
