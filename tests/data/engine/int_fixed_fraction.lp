\ An integer column fixed at a fraction.
Minimize
 cost: x + y
Subject To
 demand: x + y >= 1
Bounds
 x = 1.5
 y <= 10
General
 x
End
