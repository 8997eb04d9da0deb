\ An optimum of -3e20, beyond the optimiser's infinity: x = 30, y = 0.
Minimize
 cost: -1e19 x + 2 y
Subject To
 need: x + y >= 1
Bounds
 x <= 30
End
