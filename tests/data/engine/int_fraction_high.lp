\ An integer column whose bounds hold no whole number: [4.2, 4.9].
Minimize
 cost: x + y
Subject To
 demand: x + y >= 1
Bounds
 4.2 <= x <= 4.9
 y <= 10
General
 x
End
