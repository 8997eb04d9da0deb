\ x is 0 or between 4 and 3: the semi-continuous column has no non-zero value, which the
\ optimiser refuses as bad data.
Minimize
 cost: x + 2 y
Subject To
 need: x + y >= 0.7
Bounds
 4 <= x <= 3
Semi-continuous
 x
End
