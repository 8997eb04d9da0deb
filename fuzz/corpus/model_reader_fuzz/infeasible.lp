1\ No point satisfies both rows.
Minimize
 cost: x + y
Subject To
 low: x + y >= 5
 high: x + y <= 3
End
