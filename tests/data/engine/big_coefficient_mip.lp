\ A coefficient of 1e8 on an integer column: its LP relaxation puts x at 1e-8, within Cbc's
\ default integer tolerance of 0 (cbc -preprocess off -solve then reports 2); cbc -solve: 1 (x = 1).
Minimize
 obj: x + 2 y
Subject To
 c1: 100000000 x + y >= 1
 c2: x - y <= 3
Bounds
 0 <= x <= 4
 0 <= y <= 4
General
 x
End
