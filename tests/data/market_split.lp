\ A market split instance: hard to prove optimal, so a solve of it runs until stopped.
Minimize
 slack: sp0 + sm0 + sp1 + sm1 + sp2 + sm2 + sp3 + sm3
Subject To
 split0: 15 x0 + 40 x1 + 64 x2 + 65 x3 + 82 x4 + 13 x5 + 28 x6 + 76 x7 + 79 x8 + 71 x9 + 53 x10 + 73 x11 + 70 x12 + 93 x13 + 99 x14 + 98 x15 + 62 x16 + 96 x17 + 98 x18 + 75 x19 + 56 x20 + 30 x21 + 78 x23 + 10 x24 + 14 x25 + 36 x26 + 12 x27 + 57 x28 + 1 x29 + sp0 - sm0 = 822
 split1: 87 x0 + 62 x1 + 86 x2 + 40 x3 + 26 x4 + 50 x5 + 32 x6 + 44 x7 + 45 x8 + 48 x9 + 95 x10 + 65 x11 + 81 x12 + 9 x13 + 92 x14 + 43 x15 + 11 x16 + 71 x17 + 68 x18 + 37 x19 + 36 x20 + 58 x21 + 18 x22 + 82 x23 + 90 x24 + 91 x25 + 73 x26 + 39 x27 + 3 x28 + 90 x29 + sp1 - sm1 = 836
 split2: 47 x0 + 46 x1 + 59 x2 + 54 x3 + 11 x4 + 51 x5 + 74 x6 + 70 x7 + 63 x8 + 14 x9 + 54 x10 + 64 x11 + 96 x12 + 76 x13 + 62 x14 + 50 x15 + 67 x16 + 33 x17 + 53 x18 + 72 x19 + 61 x20 + 65 x21 + 66 x22 + 3 x23 + 73 x24 + 28 x25 + 98 x26 + 16 x27 + 6 x28 + 90 x29 + sp2 - sm2 = 811
 split3: 66 x0 + 85 x1 + 13 x2 + 91 x3 + 79 x4 + 54 x5 + 60 x6 + 18 x7 + 61 x8 + 29 x9 + 15 x10 + 80 x11 + 89 x12 + 58 x13 + 86 x14 + 60 x15 + 91 x16 + 69 x17 + 32 x18 + 71 x19 + 51 x20 + 85 x21 + 39 x22 + 70 x23 + 82 x24 + 64 x25 + 89 x26 + 61 x27 + 51 x28 + 55 x29 + sp3 - sm3 = 927
Binaries
 x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 x10 x11 x12 x13 x14 x15 x16 x17 x18 x19 x20 x21 x22 x23 x24 x25 x26 x27 x28 x29
End
