\ A heuristic of Cbc offers a point with columns at their infinite lower bounds.
Minimize
 obj: + 0.0 x0 - 5.0 x1 + 8.0 x2
Subject To
 r0: - 8.0 x0 - 7.0 x1 + 5.0 x2 = -265.0
 r1: - 2.0 x2 <= 9.216876764053193
Bounds
 -inf <= x0 <= 16.0
 -inf <= x1 <= 23.0
 -inf <= x2 <= 3.0
General
 x0 x1 x2
End
