\ A right-hand side that is not a number.
Minimize
 cost: x + y
Subject To
 need: x + y >= nan
 cap: x <= 4
End
