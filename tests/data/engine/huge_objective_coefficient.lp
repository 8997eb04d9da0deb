\ An objective coefficient beyond the optimiser's infinity (1e20); Clp asserts on it without presolve.
Minimize
 cost: 1e25 x + 2 y
Subject To
 need: x + y >= 1
End
