\ An integer column whose lower bound lies above its upper bound.
Minimize
 cost: x + y
Subject To
 demand: x + y >= 1
Bounds
 5 <= x <= 1
General
 x
End
