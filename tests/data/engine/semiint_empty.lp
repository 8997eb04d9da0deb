\ x is 0 or a whole number between 2.3 and 2.7, of which there is none: x is 0.
Minimize
 cost: x + 5 y
Subject To
 need: x + y >= 0.7
Bounds
 2.3 <= x <= 2.7
 y <= 10
Semi-continuous
 x
General
 x
End
