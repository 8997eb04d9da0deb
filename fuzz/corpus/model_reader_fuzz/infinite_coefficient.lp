1\ A coefficient beyond the range of a double.
Minimize
 cost: x + y
Subject To
 need: 1e400 x + y >= 1
End
