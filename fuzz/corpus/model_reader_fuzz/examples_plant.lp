1\ Two plants supply three markets; a plant can ship only when it is open, at a fixed charge.
Minimize
 cost: 4 x11 + 6 x12 + 9 x13 + 5 x21 + 4 x22 + 7 x23 + 30 open1 + 25 open2
Subject To
 market1: x11 + x21 >= 8
 market2: x12 + x22 >= 6
 market3: x13 + x23 >= 5
 cap1: x11 + x12 + x13 - 15 open1 <= 0
 cap2: x21 + x22 + x23 - 12 open2 <= 0
Binaries
 open1 open2
End
