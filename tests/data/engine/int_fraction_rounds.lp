\ Integer columns whose fractional bounds round inward to whole ranges: x in [0.3, 1.6],
\ y in [-2.5, -0.5], z in [1.2, 3.7]; w is continuous.
Minimize
 cost: 3 x + 2 y - 1.5 z + w
Subject To
 mix: x - y + z + w >= 2.5
 cap: x + z + w <= 7.25
Bounds
 0.3 <= x <= 1.6
 -2.5 <= y <= -0.5
 1.2 <= z <= 3.7
 w <= 4
General
 x y z
End
