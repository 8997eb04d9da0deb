1\ A stray operator in a row.
Minimize
 cost: x + y
Subject To
 low: x +* y >= 1
End
