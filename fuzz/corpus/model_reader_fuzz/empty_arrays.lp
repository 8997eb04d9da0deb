1\ A coefficient beyond the range of a double.
Minimize
 cosinimize
 cost: x + y
Subject To
 need: >= 1
End
