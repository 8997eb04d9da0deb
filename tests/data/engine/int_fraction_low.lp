\ An integer column whose bounds hold no whole number: [0.3, 0.6].
Minimize
 cost: x + y
Subject To
 demand: x + y >= 1
Bounds
 0.3 <= x <= 0.6
 y <= 10
General
 x
End
