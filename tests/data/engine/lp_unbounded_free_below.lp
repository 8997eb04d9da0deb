\ minimise -x + y subject to -6 y = 72, y <= -2 (free below), x >= 0: y = -12 is feasible and
\ x grows without bound.
Minimize
 obj: - x + y
Subject To
 c1: - 6 y = 72
Bounds
 x >= 0
 -inf <= y <= -2
End
