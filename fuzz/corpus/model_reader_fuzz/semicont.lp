1\ x is 0 or between 0.5 and 3: cbc's optimum is x = 0.7 with objective 0.7 (as an integer, x
\ would be 1).
Minimize
 cost: x + 2 y
Subject To
 need: x + y >= 0.7
Bounds
 0.5 <= x <= 3
Semi-continuous
 x
End
