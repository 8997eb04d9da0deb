\ A coefficient beyond the optimiser's infinity in a row.
Minimize
 cost: x + 2 y
Subject To
 need: 1e25 x + y >= 1
End
