\ An integer column whose negative bounds hold no whole number: [-0.7, -0.2].
Minimize
 cost: x + y
Subject To
 demand: x + y >= 1
Bounds
 -0.7 <= x <= -0.2
 y <= 10
General
 x
End
