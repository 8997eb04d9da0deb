\ x is 0 or a whole number between 2.5 and 6.7, that is 0 or 3 to 6.
Minimize
 cost: x + 5 y
Subject To
 need: x + y >= 0.7
Bounds
 2.5 <= x <= 6.7
 y <= 10
Semi-continuous
 x
General
 x
End
