1\ A small production plan with integer batches, a set-up switch and one set of alternatives.
Maximize
 profit: 5 batches + 4 extra + 3 alt_a + 2 alt_b - 2 setup + 1.5
Subject To
 machine: 2 batches + extra + alt_a + alt_b <= 9
 labour: batches + 2 extra + 3 setup <= 8
 link: extra - 4 setup <= 0
 range: alt_a + alt_b <= 3
 range_low: alt_a + alt_b >= 1
Bounds
 batches <= 3
 alt_a <= 2
 alt_b <= 2
Generals
 batches
Binaries
 setup
SOS
 choice: S1:: alt_a:1 alt_b:2
End
