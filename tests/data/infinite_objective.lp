\ An objective coefficient beyond the range of a double: at x = 0 the objective would be NaN.
Minimize
 cost: 1e400 x + y
Subject To
 need: x + y >= 1
End
