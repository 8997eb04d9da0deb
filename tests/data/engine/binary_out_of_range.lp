\ A binary column given bounds that leave it neither 0 nor 1.
Minimize
 cost: x + y
Subject To
 demand: x + y >= 1
Bounds
 5 <= x <= 10
Binary
 x
End
